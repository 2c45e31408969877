#pragma once

// Answers where a site or an address would go, by running it through the very document that a connect would give the
// core. Nothing is started.

#include "app/base/ip_address.h"
#include "app/base/task.h"
#include "app/corecfg/split_routing.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivo {

struct RouteCheckTarget {
    QString host;                      ///< A name in lower-case ASCII, or the address as text.
    std::optional<IpAddress> address;  ///< None for a name.
    int port = 443;
};

/// Reads a site, an address or a whole URL as the user typed or pasted it.
std::optional<RouteCheckTarget> parseRouteCheckInput(const QString& text);

enum class RouteKind { vpn, direct, block };

enum class RouteReason {
    chosenApp,
    everythingElse,
    excludedApp,
    ipv6,
    localNetwork,
    onlyChosen,
    other,
    serviceRule,
    userRule,
};

struct RouteVerdict {
    RouteKind kind = RouteKind::vpn;
    RouteReason reason = RouteReason::everythingElse;
    std::optional<int> userRuleIndex;
    std::optional<QString> entry;       ///< The entry of the rule's list that matched.
    std::optional<ServerEntry> server;  ///< When the rule has a server of its own.
    bool approximate = false;           ///< A rule that cannot be judged without the core was passed over.
};

struct RouteCheckResult {
    ServerEntry server;
    bool tun = false;
    RouteVerdict verdict;
    std::optional<RouteVerdict> chosenVerdict;  ///< For the chosen programs, while only they use the VPN.
    bool unresolved = false;                    ///< The name has no address, so only rules by name were judged.
    bool variesByAddress = false;               ///< The verdicts hold for the first of the name's addresses.
};

/// What a connect would be made with.
struct RouteCheckSetup {
    ServerEntry server;
    ServerTemplate serverTemplate;
    bool tun = false;
    SplitRouting split;
    RuleList serviceRules;
    QString coreFolder;
};

/// `resolved` holds the addresses found for a target that is a name. The work is done on a worker thread. Missing geo
/// data makes the verdict approximate; only a malformed template throws.
Task<RouteCheckResult> runRouteCheck(RouteCheckSetup setup, RouteCheckTarget target, QList<IpAddress> resolved);

}  // namespace kivo
