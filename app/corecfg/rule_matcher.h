#pragma once

#include "app/base/ip_address.h"
#include "app/base/json.h"
#include "app/corecfg/geo_reader.h"
#include "app/corecfg/route_check.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivo {

/// One TCP connection as the core's router sees it.
struct RouteQuery {
    QString inboundTag;
    QString domain;  ///< Empty when the connection is made to an address.
    std::optional<IpAddress> address;
    QList<IpAddress> resolved;  ///< What the core would get if it looked the domain up.
    int port = 0;
    QString process;  ///< Empty for a program that no rule names.
};

struct RuleHit {
    RouteKind kind = RouteKind::vpn;
    std::optional<qsizetype> ruleIndex;  ///< None when no rule matched and the first outbound takes the connection.
    QString outboundTag;                 ///< The rule's.
    std::optional<QString> entry;
    bool approximate = false;
};

/// Routes the connection by a document's rules, as the core does. A rule that cannot be judged is passed over.
RuleHit matchRoutingRules(const Json& document, const RouteQuery& query, GeoDataReader& geoData);

}  // namespace kivo
