#include "app/corecfg/core_config.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/core_template.h"
#include "app/corecfg/inbounds.h"
#include "app/corecfg/link_outbound.h"
#include "app/corecfg/routing_rules.h"
#include "app/corecfg/server_outbounds.h"

namespace kivo {
namespace {

/// What a server without a template has in the place of one.
CoreTemplate templateFromLink(const ServerEntry& server, const CoreConfigOptions& options)
{
    return {
        .outbounds = Json::array({buildLinkOutbound(server, options.serverAddress), directOutbound(), blockOutbound()}),
        .routing = preparePanelRules(options.serviceRules, options.geoCatalog),
        .proxyTags = {kProxyTag},
    };
}

/// The servers that programs and user rules ask for, and the outbounds that this adds to the document.
struct ExtraServers {
    GroupRoutes routes;
    std::vector<Json> outbounds;
    QHash<QString, ServerEntry> byTag;

    std::optional<RuleTarget> add(const AppServerGroup& group, const AddressMap& addressMap)
    {
        // The number grows only when a server is added: if the first one gives no outbounds, the
        // next is still "app-1". The tag has to be made before the insertion below, which changes
        // the size.
        const QString tag = QString("app-%1").arg(byTag.size() + 1);
        const auto chain = buildServerOutbounds(*group.server, group.serverTemplate, tag, addressMap);
        if (chain.empty())
            return std::nullopt;
        outbounds.insert(outbounds.end(), chain.begin(), chain.end());
        byTag.insert(tag, *group.server);
        return RuleTarget{tag};
    }
};

ExtraServers extraServers(const ServerEntry& server, const CoreTemplate& base, const CoreConfigOptions& options)
{
    // Programs bound to the server that is already in use share its route instead of getting a
    // second set of outbounds. A template may lack the usual proxy tag, and then its default route
    // is taken.
    const RuleTarget ownServer =
        base.proxyTags.contains(kProxyTag) ? RuleTarget{kProxyTag} : templateDefaultRoute(base);

    ExtraServers extra;
    for (const AppServerGroup& group : options.split.appGroups) {
        // A group that neither a program nor a rule refers to would only add unused outbounds.
        if (group.programs.isEmpty() && !group.ruleServerKey)
            continue;
        std::optional<RuleTarget> route;
        if (group.server)
            route = group.server->identity() == server.identity() ? ownServer : extra.add(group, options.addressMap);

        // A program that was bound to a server must not quietly leave through another.
        if (!group.programs.isEmpty())
            extra.routes.programs.append({group.programs, route.value_or(RuleTarget{kBlockTag})});
        // Unlike a program, a rule's server without a route is not sent to the block outbound: its
        // key is just missing from the map, and `buildRoutingRules` receives the map without it.
        if (group.ruleServerKey && route)
            extra.routes.byServerKey.insert(*group.ruleServerKey, *route);
    }
    return extra;
}

Json policySection(Json policy, bool countTraffic)
{
    if (countTraffic) {
        // Copied and written back, so the template's other "system" members survive. An absent
        // section comes as null, which the first assignment turns into an object; one of another
        // type throws.
        Json system = expectObject(policy, "system");
        system["statsOutboundUplink"] = true;
        system["statsOutboundDownlink"] = true;
        policy["system"] = std::move(system);
    }
    return policy;
}

Json inboundsSection(const CoreConfigOptions& options)
{
    Json inbounds = Json::array();
    if (options.tun)
        inbounds.push_back(tunInbound(options.adapterName));
    if (options.httpPort)
        inbounds.push_back(httpInbound(*options.httpPort, options.httpAccounts));
    if (options.probePort)
        inbounds.push_back(privateInbound(kProbeInboundTag, *options.probePort));
    if (options.lanPort)
        inbounds.push_back(lanInbound(*options.lanPort));
    return inbounds;
}

Json routingSection(const CoreTemplate& base, bool tun, RuleList rules)
{
    // Values that are null drop out of the section, which is why an empty balancer list is turned
    // into null first.
    return dropNullValues({
        {"domainStrategy", effectiveDomainStrategy(base, tun)},
        {"domainMatcher", base.domainMatcher},
        {"balancers", base.balancers.empty() ? Json() : base.balancers},
        {"rules", std::move(rules)},
    });
}

}  // namespace

Json buildCoreConfig(const ServerEntry& server, const CoreConfigOptions& options, RuleOriginTracker* tracker)
{
    const CoreTemplate base = options.serverTemplate
                                  ? parseCoreTemplate(*options.serverTemplate, options.geoCatalog, options.addressMap)
                                  : templateFromLink(server, options);
    const ExtraServers extra = extraServers(server, base, options);
    RoutingRules routing = buildRoutingRules(options, base, extra.routes);

    Json document = base.rest;
    if (options.statsPort) {
        document["stats"] = Json::object();
        document["metrics"] = {{"tag", "metrics"}, {"listen", QString("127.0.0.1:%1").arg(*options.statsPort)}};
    }
    // An empty policy is not written at all.
    if (Json policy = policySection(base.policy, options.statsPort.has_value()); !policy.empty())
        document["policy"] = std::move(policy);
    document["log"] = logSection(options.verbose);
    document["inbounds"] = inboundsSection(options);
    document["outbounds"] = base.outbounds;
    // Appended after the base's own outbounds, because the core sends traffic that no rule matches
    // to the first one in the list.
    for (const Json& outbound : extra.outbounds)
        document["outbounds"].push_back(outbound);
    document["routing"] = routingSection(base, options.tun, std::move(routing.rules));

    // Replaced whole and only at the end, so a build that throws leaves the caller's tracker as it
    // was.
    if (tracker)
        *tracker = {.origins = routing.origins, .appServers = extra.byTag};
    return document;
}

}  // namespace kivo
