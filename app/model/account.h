#pragma once

#include "app/base/clock.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kivo {

/// What is known of the signed-in account.
struct AccountSession {
    QString subscriptionUrl;  ///< A secret.
    QString refreshToken;     ///< A secret.
    std::optional<QString> tariff;
    std::optional<qint64> deviceLimit;
    std::optional<qint64> devicesUsed;
    std::optional<bool> emailVerified;  ///< This and the next are none when the cabinet did not say.
    std::optional<bool> telegramLinked;
    std::optional<QString> pendingEmail;
    std::optional<QString> email;
    std::optional<QString> telegramName;
    std::optional<qint64> subscriptionId;
    bool renewTariff = false;  ///< Renewing needs a tariff to be chosen first.

    bool operator==(const AccountSession&) const = default;
};

/// One device of the account.
struct DeviceRecord {
    QString hwid;
    std::optional<QString> name;
    std::optional<QString> model;
    std::optional<QString> platform;
    std::optional<QString> osVersion;
    std::optional<Time> seenAt;
    std::optional<QString> clientName;
    std::optional<QString> country;
    bool viaVpn = false;
    std::optional<Time> firstSeenAt;

    bool operator==(const DeviceRecord&) const = default;
};

/// The traffic of one day.
struct TrafficDay {
    QDate day;
    qint64 bytes = 0;

    bool operator==(const TrafficDay&) const = default;
};

}  // namespace kivo
