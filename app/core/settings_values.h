#pragma once

// Everything that the app remembers between runs, with its defaults.

#include "app/core/i18n.h"
#include "app/model/account.h"
#include "app/model/enums.h"
#include "app/model/home_blocks.h"
#include "app/model/template_set.h"
#include "app/model/user_rule.h"

#include <QMap>
#include <QPointF>
#include <QSet>
#include <QSizeF>

#include <array>

namespace kivo {

inline constexpr int kDefaultLanPort = 7890;
inline constexpr int kLowestLanPort = 1024;
inline constexpr int kHighestLanPort = 65535;
inline constexpr std::array kGraphMinutesChoices{1, 5, 15, 30, 60};
inline constexpr std::array kTrafficMsChoices{250, 500, 1000, 2000};

/// A program and the server key, or "direct", that it is bound to; in the order of binding.
using AppServers = QList<std::pair<QString, QString>>;
/// Bytes by server name.
using UsageByServer = QMap<QString, qint64>;

/// What the user has chosen: the values that a reset returns to their defaults and an import can replace.
struct Preferences {
    // The connection
    VpnMode mode = VpnMode::tun;
    bool killSwitch = false;
    bool lanShare = false;
    int lanPort = kDefaultLanPort;
    QStringList lanBlocked;

    // Split tunnelling
    QList<UserRule> userRules;
    QStringList excludedApps;
    AppServers appServers;
    AppsMode appsMode = AppsMode::off;

    // The server list, by server key
    ServerView serverView = ServerView::rows;
    QMap<QString, QStringList> manualOrder;
    QMap<QString, QSet<QString>> manualMoved;
    QSet<QString> hidden;
    QSet<QString> collapsedGroups;

    // The window
    std::optional<i18n::Language> language;  ///< None follows the system.
    std::optional<QPointF> windowPosition;
    std::optional<QSizeF> windowSize;
    bool showGraph = false;
    int graphMinutes = 5;
    int trafficMs = 250;
    HomeBlocks homeBlocks;
    QSet<QString> homeWidgets;               ///< Of "days" and "usage".
    std::optional<Time> linkReminderHidden;  ///< Until when.

    bool betaUpdates = false;

    std::optional<int> sharedLanPort() const { return lanShare ? std::optional(lanPort) : std::nullopt; }
    bool operator==(const Preferences&) const = default;
};

struct SettingsValues : Preferences {
    // The subscription
    std::optional<QString> subscriptionUrl;  ///< A link, or "kivo-grant:" and an id.
    std::optional<QString> grantFingerprintValue;
    bool grantUnknown = false;
    std::optional<QString> deviceKey;
    std::optional<QString> serversCache;
    std::optional<QString> serverTemplates;
    /// The single automatic group of old versions. It is read, and never written.
    std::optional<AutoGroup> legacyAutoGroup;
    SpareMap serverFallbacks;
    RuleList subRules;
    std::optional<QString> expiryNotified;
    std::optional<QString> selectedId;  ///< A server key; none is the automatic choice.
    std::optional<QString> selectedAuto;

    // The account. Without a refresh token none of it is stored.
    std::optional<QString> cabinetRefresh;
    std::optional<AccountSession> account;
    std::optional<QList<DeviceRecord>> devices;
    std::optional<QSet<QString>> devicesKnown;
    bool devicesNew = false;
    QList<TrafficDay> trafficDays;  ///< Oldest first.
    std::optional<Time> trafficDaysAt;

    // The connection
    bool vpnOn = false;  ///< The user wants the VPN on.
    std::optional<Time> resumeAt;

    // This device's traffic
    UsageByServer usageByServer;
    QMap<QDate, UsageByServer> usageByDay;
    std::optional<Time> usageSince;
    std::optional<qint64> shareBase;
    qint64 shareOwn = 0;
    qint64 shareOwnAt = 0;

    // Kept for other versions of the app; this one does not use them.
    std::optional<Time> logSentAt;
    std::optional<QString> logCode;

    bool signedIn() const { return cabinetRefresh.has_value(); }
    bool usesGrant() const { return subscriptionUrl && subscriptionUrl->startsWith(u"kivo-grant:"); }
};

}  // namespace kivo
