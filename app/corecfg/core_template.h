#pragma once

#include "app/base/json.h"
#include "app/corecfg/geo_catalog.h"
#include "app/corecfg/outbounds.h"
#include "app/model/template_set.h"

#include <QSet>
#include <QString>

#include <optional>

namespace kivo {

/// A panel's rules, cut at the first one that matches everything: ours go between the two, and the core would never
/// reach the ones after it.
struct PanelRules {
    RuleList rules;
    std::optional<Json> catchAll;
};

/// Screens the rules, leaves out what names a missing geo list, and cuts them.
PanelRules preparePanelRules(const Json& rules, const std::optional<GeoCatalog>& geoCatalog);

/// A server template in the pieces that the document builder places.
struct CoreTemplate {
    Json rest = Json::object();      ///< The sections that are carried over as they are.
    Json outbounds = Json::array();  ///< "direct" and "block" are always among them.
    std::optional<QString> domainStrategy;
    Json domainMatcher;
    Json balancers = Json::array();
    PanelRules routing;
    Json policy;
    QSet<QString> proxyTags;
};

/// Screens the template once more, as it may come from the cache. Throws `ConfigTypeError`.
CoreTemplate parseCoreTemplate(const Json& serverTemplate, const std::optional<GeoCatalog>& geoCatalog,
                               const AddressMap& addressMap);

/// Where a rule sends what it matches.
struct RuleTarget {
    QString tag;
    bool isBalancer = false;
};

/// The route of the traffic that goes "through the VPN". A catch-all that leads elsewhere does not change it.
RuleTarget templateDefaultRoute(const CoreTemplate& coreTemplate);

/// The template's strategy, unless in TUN mode it would make the core look names up through its own tunnel.
QString effectiveDomainStrategy(const CoreTemplate& coreTemplate, bool tun);

}  // namespace kivo
