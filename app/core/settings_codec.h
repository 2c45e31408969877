#pragma once

// The JSON form of each kind of settings value. `encode` writes it. `decode` reads it and answers false, leaving the
// value as it was, when the JSON is of another kind; it throws FormatError for a time that cannot be one.

#include "app/core/settings_values.h"

namespace kivo::settings_codec {

Json encode(bool value);
Json encode(int value);
Json encode(qint64 value);
Json encode(const QString& value);
Json encode(Time value);
Json encode(QPointF value);
Json encode(QSizeF value);
Json encode(const QStringList& value);
Json encode(const QSet<QString>& value);
Json encode(const AppServers& value);
Json encode(const RuleList& value);
Json encode(const QList<UserRule>& value);
Json encode(const QList<DeviceRecord>& value);
Json encode(const AccountSession& value);
Json encode(VpnMode value);
Json encode(AppsMode value);
Json encode(ServerView value);
Json encode(i18n::Language value);

bool decode(const Json& stored, bool& value);
bool decode(const Json& stored, int& value);
bool decode(const Json& stored, qint64& value);
bool decode(const Json& stored, QString& value);
bool decode(const Json& stored, Time& value);
bool decode(const Json& stored, QPointF& value);
bool decode(const Json& stored, QSizeF& value);
bool decode(const Json& stored, QStringList& value);
bool decode(const Json& stored, QSet<QString>& value);
bool decode(const Json& stored, AppServers& value);
bool decode(const Json& stored, RuleList& value);
bool decode(const Json& stored, QList<UserRule>& value);
bool decode(const Json& stored, QList<DeviceRecord>& value);
bool decode(const Json& stored, AccountSession& value);
bool decode(const Json& stored, VpnMode& value);
bool decode(const Json& stored, AppsMode& value);
bool decode(const Json& stored, ServerView& value);
bool decode(const Json& stored, i18n::Language& value);

template <typename T>
Json encode(const std::optional<T>& value)
{
    return value ? encode(*value) : Json();
}

template <typename T>
bool decode(const Json& stored, std::optional<T>& value)
{
    T read{};
    if (!decode(stored, read))
        return false;
    value = std::move(read);
    return true;
}

template <typename T>
Json encode(const QMap<QString, T>& value)
{
    Json object = Json::object();
    for (const auto& [key, entry] : value.asKeyValueRange())
        object.get_ref<Json::object_t&>().emplace_back(key.toStdString(), encode(entry));  // No search: keys differ.
    return object;
}

/// Entries of another kind are dropped.
template <typename T>
bool decode(const Json& stored, QMap<QString, T>& value)
{
    for (const auto& [key, entry] : json::members(stored)) {
        if (T read{}; decode(entry, read))
            value.insert(QString::fromStdString(key), std::move(read));
    }
    return stored.is_object();
}

// Objects that hold several of the values.

Json encodeUsage(const SettingsValues& values);
void decodeUsage(const Json& stored, SettingsValues& values);
Json encodeTrafficDays(const SettingsValues& values);
void decodeTrafficDays(const Json& stored, SettingsValues& values);

}  // namespace kivo::settings_codec
