#include "app/servers/subscription_answer.h"

#include "app/base/codecs.h"
#include "app/core/i18n.h"
#include "app/model/server_link.h"

#include <QHash>
#include <QRegularExpression>
#include <QtNumeric>

namespace kivo {
namespace {

using Figures = QHash<QString, std::optional<qint64>>;

/// "upload=1; download=2; total=3; expire=4". None of them can be negative.
Figures parseUserInfo(const QString& value)
{
    Figures figures;
    for (const QString& piece : value.split(u';')) {
        const QStringList parts = piece.split(u'=');
        if (const auto number = parseInteger(parts.last().trimmed()); parts.size() == 2 && number >= 0)
            figures.insert(parts.first().trimmed(), number);
    }
    return figures;
}

std::optional<qint64> usedBytes(std::optional<qint64> upload, std::optional<qint64> download)
{
    qint64 sum = 0;
    if ((!upload && !download) || qAddOverflow(upload.value_or(0), download.value_or(0), &sum))
        return std::nullopt;
    return sum;
}

std::optional<Time> timeFromEpochSeconds(std::optional<qint64> seconds)
{
    constexpr qint64 kLastSecond = 8'640'000'000'000;
    return seconds >= 1 && seconds <= kLastSecond ? std::optional(timeFromEpoch(*seconds * 1000)) : std::nullopt;
}

std::optional<QString> decodeAnnounce(const QString& value)
{
    constexpr QStringView kEncoded = u"base64:";
    const QString text =
        (value.startsWith(kEncoded) ? decodeBase64Text(value.sliced(kEncoded.size())).value_or("") : value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

SubscriptionInfo parseSubscriptionInfo(const HeaderLookup& header)
{
    constexpr qint64 kMaxIntervalHours = 7 * 24;
    const auto numberIn = [&](const char* name) { return parseInteger(header(name).value_or("").trimmed()); };
    const Figures figures = parseUserInfo(header("subscription-userinfo").value_or(""));
    const auto hours = numberIn("profile-update-interval");

    SubscriptionInfo info{
        .refillDate = timeFromEpochSeconds(numberIn("subscription-refill-date")),
        .used = usedBytes(figures["upload"], figures["download"]),
        .total = figures["total"] >= 1 ? figures["total"] : std::nullopt,
        .expiry = timeFromEpochSeconds(figures["expire"]),
        .announce = decodeAnnounce(header("announce").value_or("")),
    };
    if (hours >= 1 && hours <= kMaxIntervalHours)
        info.updateInterval = std::chrono::hours(*hours);
    return info;
}

bool mentionsDeviceLimit(const QStringList& notes)
{
    static const QRegularExpression words("лимит\\S*\\s+устройств|device limit",  // not translated
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
    return !notes.filter(words).isEmpty();
}

}  // namespace

SubscriptionResult readSubscriptionAnswer(const QString& body, const HeaderLookup& header, qint64 status)
{
    return judgeSubscriptionAnswer(readSubscriptionBody(body), header, status);
}

SubscriptionResult readSubscriptionBody(const QString& body)
{
    SubscriptionResult result;
    for (ServerEntry& entry : parseSubscriptionBody(body)) {
        if (!entry.isPlaceholder())
            result.servers.append(std::move(entry));
        else if (const QString note = entry.name.trimmed(); !note.isEmpty())
            result.notes.append(note);
    }
    numberServers(result.servers);  // So that their keys are those that the list will give them.
    return result;
}

SubscriptionResult judgeSubscriptionAnswer(SubscriptionResult result, const HeaderLookup& header, qint64 status)
{
    // Notes are the operator's own words for a refusal, and are shown in place of ours.
    const bool limitReached = header("x-hwid-max-devices-reached") == "true";
    if (result.notes.isEmpty() && limitReached)
        throw DeviceLimitError(i18n::tr("Достигнут лимит устройств для этой подписки. "
                                        "Удалите лишнее устройство в личном кабинете или боте."));
    if (result.notes.isEmpty() && header("x-hwid-not-supported") == "true")
        throw SubscriptionError(i18n::tr("Сервер не принял идентификатор устройства. Обновите приложение."));
    if (status != 200)
        throw statusError(status);
    if (result.servers.isEmpty() && result.notes.isEmpty())
        throw SubscriptionError(i18n::tr("В подписке нет серверов, с которыми умеет работать приложение"));

    result.deviceLimit = limitReached || (result.servers.isEmpty() && mentionsDeviceLimit(result.notes));
    result.info = parseSubscriptionInfo(header);
    return result;
}

SubscriptionError statusError(qint64 status)
{
    return SubscriptionError(i18n::trArgs("Сервер подписки ответил {code}", {{"code", status}}));
}

}  // namespace kivo
