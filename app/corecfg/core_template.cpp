/*
 * Turns a server's JSON template into a CoreTemplate. The document is screened first, then its
 * outbounds, routing and policy are copied into fields of their own, and what remains is kept as
 * `rest`. When a geo catalog is given, routing rules and DNS entries lose the lists it lacks. The
 * last two functions read only the parsed result, to pick the default route and the domain
 * strategy.
 */
#include "app/corecfg/core_template.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/screening.h"
#include "app/corecfg/template_rules.h"

namespace kivo {
namespace {

/// Removes the tokens of missing geo lists. False when nothing is left.
bool filterList(Json& list, const GeoCatalog& catalog)
{
    std::erase_if(list.get_ref<Json::array_t&>(),
                  [&](const Json& item) { return catalog.lacks(json::text(item).value_or("")); });
    return !list.empty();
}

/// False when the rule loses a whole condition, without which it would match far more than was meant.
bool filterRuleByGeoData(Json& rule, const GeoCatalog& catalog)
{
    // Conditions in a rule narrow each other, so one emptied list condemns the rule even if the
    // others survive. With only `geosite:x` missing, `["geosite:x", "a.com"]` shrinks to
    // `["a.com"]` and the rule stays, while `["geosite:x"]` drops it.
    for (const char* key : {"domain", "ip", "source"}) {
        if (Json* list = editableList(rule, key); list && !filterList(*list, catalog))
            return false;
    }
    return true;
}

bool filterDnsServer(Json& server, const GeoCatalog& catalog)
{
    // A list that was empty from the start does not cost the server its place; only one emptied by
    // the filtering does.
    for (const char* key : {"domains", "expectIPs", "expectedIPs", "unexpectedIPs"}) {
        if (Json* list = editableList(server, key); list && !list->empty() && !filterList(*list, catalog))
            return false;
    }
    return true;
}

void filterDnsByGeoData(Json& dns, const GeoCatalog& catalog)
{
    retainDnsEntries(
        dns, [&](Json& server) { return filterDnsServer(server, catalog); },
        [&](const QString& host) { return !catalog.lacks(host); });
}

Json templateOutbounds(const Json& document, const AddressMap& addressMap)
{
    Json outbounds = copyObjects(expectList(document, "outbounds"));
    for (Json& outbound : outbounds)
        applyAddressMap(outbound, addressMap);
    // Added after the address map has run, so it touches only the template's own outbounds, and at
    // the end, so their order is kept.
    if (!findTagged(outbounds, kDirectTag))
        outbounds.push_back(directOutbound());
    if (!findTagged(outbounds, kBlockTag))
        outbounds.push_back(blockOutbound());
    return outbounds;
}

// The system's resolver is reached through the tunnel, so the core must not depend on it for routing.
bool dnsUnusableForIpStrategy(const Json& dns)
{
    const Json& servers = member(dns, "servers");
    // A `localhost` server limited to some domains does not count; a bare one, or one without
    // domains, does.
    return json::elements(servers).empty() || findItem(servers, [](const Json& server) {
               return server == "localhost" ||
                      (member(server, "address") == "localhost" && json::elements(member(server, "domains")).empty());
           });
}

}  // namespace

PanelRules preparePanelRules(const Json& rules, const std::optional<GeoCatalog>& geoCatalog)
{
    PanelRules prepared;
    for (const Json& written : objectsOf(rules)) {
        Json rule = screenJsonFragment(written);
        // Goes before the catch-all test, so a rule that has just lost a condition is never taken
        // for one.
        if (geoCatalog && !filterRuleByGeoData(rule, *geoCatalog))
            continue;
        if (isCatchAllRule(rule)) {
            prepared.catchAll = std::move(rule);
            // Rules are tried in order, so nothing after a catch-all could match; the rest are
            // left out.
            break;
        }
        prepared.rules.push_back(std::move(rule));
    }
    return prepared;
}

CoreTemplate parseCoreTemplate(const Json& serverTemplate, const std::optional<GeoCatalog>& geoCatalog,
                               const AddressMap& addressMap)
{
    Json document = screenTemplateDocument(serverTemplate);
    const Json& routing = expectObject(document, "routing");
    CoreTemplate parsed{
        .outbounds = templateOutbounds(document, addressMap),
        .domainStrategy = json::text(expectText(routing, "domainStrategy")),
        .domainMatcher = member(routing, "domainMatcher"),
        .balancers = copyObjects(expectList(routing, "balancers")),
        .routing = preparePanelRules(expectList(routing, "rules"), geoCatalog),
        .policy = expectObject(document, "policy"),
    };
    for (const Json& outbound : parsed.outbounds) {
        if (isProxyOutbound(outbound))
            parsed.proxyTags.insert(tagOf(outbound));
    }

    // `routing` may refer into `document`, so it must not be read from here on.
    for (const char* placed : {"outbounds", "routing", "policy"})
        document.erase(placed);
    if (Json* dns = editableObject(document, "dns"); dns && geoCatalog)
        filterDnsByGeoData(*dns, *geoCatalog);
    parsed.rest = std::move(document);
    return parsed;
}

RuleTarget templateDefaultRoute(const CoreTemplate& coreTemplate)
{
    if (const auto& catchAll = coreTemplate.routing.catchAll) {
        // A balancer wins over an outbound tag. An outbound tag counts only if it names a proxy,
        // so a catch-all to the direct outbound still yields `kProxyTag`.
        if (const auto balancer = json::text(member(*catchAll, "balancerTag")))
            return {.tag = *balancer, .isBalancer = true};
        if (const auto tag = json::text(member(*catchAll, "outboundTag")); tag && coreTemplate.proxyTags.contains(*tag))
            return {*tag};
    }
    return {kProxyTag};
}

QString effectiveDomainStrategy(const CoreTemplate& coreTemplate, bool tun)
{
    // With `tun` set and `["localhost"]` as servers, `IPIfNonMatch` becomes `AsIs`; without `tun`
    // it is kept.
    if (!coreTemplate.domainStrategy || (tun && dnsUnusableForIpStrategy(member(coreTemplate.rest, "dns"))))
        return "AsIs";
    return *coreTemplate.domainStrategy;
}

}  // namespace kivo
