#pragma once

#include "app/corecfg/core_config.h"
#include "app/corecfg/core_template.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <utility>

namespace kivo {

/// Where the programs and the user rules that have a server of their own are sent.
struct GroupRoutes {
    QList<std::pair<QStringList, RuleTarget>> programs;
    QHash<QString, RuleTarget> byServerKey;
};

struct RoutingRules {
    RuleList rules;
    QStringList origins;  ///< One marker per rule.
};

/// A document's routing rules. The core takes the first that matches, so their order is the product's routing policy.
RoutingRules buildRoutingRules(const CoreConfigOptions& options, const CoreTemplate& base, const GroupRoutes& routes);

}  // namespace kivo
