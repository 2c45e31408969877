#include "app/corecfg/routing_rules.h"

#include "app/base/host_name.h"
#include "app/corecfg/config_json.h"
#include "app/corecfg/inbounds.h"
#include "app/corecfg/quic_block.h"
#include "app/corecfg/source_ranges.h"

#include <QSet>

namespace kivo {
namespace {

Json anyOf(const char* key, const QStringList& values)
{
    return {{key, values}};
}

Json conditionOf(const UserRule& rule)
{
    if (rule.ip)
        return anyOf("ip", {rule.value});
    if (isGeoToken(rule.value))
        return anyOf("domain", {rule.value});
    return anyOf("domain", {"domain:" + hostToAscii(rule.value).value_or(rule.value)});
}

class RuleWriter {
public:
    RuleWriter(const CoreConfigOptions& options, const CoreTemplate& base, const GroupRoutes& routes)
        : options_(options), base_(base), routes_(routes), mainRoute_(templateDefaultRoute(base))
    {}

    RoutingRules write() &&
    {
        guardLanSharing();
        if (options_.probePort)
            add("probe", anyOf("inboundTag", {kProbeInboundTag}), {kProxyTag});
        add("private", anyOf("ip", {"geoip:private"}), {kDirectTag});
        routeBoundPrograms();
        routeUserRules();
        if (!options_.split.directApps.isEmpty())
            add("directApps", anyOf("process", options_.split.directApps), {kDirectTag});
        routePanelRules();
        if (needsIpv6Block())
            add("ipv6", anyOf("ip", {"::/0"}), {kBlockTag});
        if (options_.split.onlyApps.isEmpty())
            blockQuic("quic", Json::object());
        else
            routeOnlyChosenPrograms();
        if (base_.routing.catchAll)
            addAsWritten("rest", *base_.routing.catchAll);
        return std::move(written_);
    }

private:
    void guardLanSharing()
    {
        if (!options_.lanPort)
            return;
        for (const QStringList& sources : {nonPrivateSourceRanges(), options_.blockedLanAddresses}) {
            if (!sources.isEmpty())
                add("lan", {{"inboundTag", Json::array({kLanInboundTag})}, {"sourceIP", sources}}, {kBlockTag});
        }
    }

    void routeBoundPrograms()
    {
        QStringList all;
        for (const auto& [programs, route] : routes_.programs)
            all += programs;
        if (!all.isEmpty())
            blockQuic("appQuic", anyOf("process", all));
        for (const auto& [programs, route] : routes_.programs)
            add("app", anyOf("process", programs), route);
    }

    void routeUserRules()
    {
        for (qsizetype i = 0; i < options_.split.userRules.size(); ++i) {
            const UserRule& rule = options_.split.userRules[i];
            if (options_.geoCatalog && options_.geoCatalog->lacks(rule.value))
                continue;
            if (rule.action == RuleAction::proxy)
                blockQuic(QString("userQuic:%1").arg(i), conditionOf(rule));
            add(QString("user:%1").arg(i), conditionOf(rule), routeOf(rule));
        }
    }

    RuleTarget routeOf(const UserRule& rule) const
    {
        if (rule.action != RuleAction::proxy)
            return {rule.action == RuleAction::direct ? kDirectTag : kBlockTag};
        return rule.server ? routes_.byServerKey.value(*rule.server, mainRoute_) : mainRoute_;
    }

    void routePanelRules()
    {
        QSet<QString> offTunnel;
        for (const Json& outbound : base_.outbounds) {
            if (isNonProxyOutbound(outbound))
                offTunnel.insert(tagOf(outbound));
        }
        for (const Json& rule : base_.routing.rules) {
            const auto tag = json::text(member(rule, "outboundTag"));
            const bool tunnelled = !tag || !offTunnel.contains(*tag);
            if (auto twin = options_.tun && tunnelled ? quicBlockTwin(rule) : std::nullopt)
                addAsWritten("serviceQuic", std::move(*twin));
            addAsWritten("service", rule);
        }
    }

    // Where the core looks names up and may get IPv6 addresses, this rule would block every site that has one.
    bool needsIpv6Block() const
    {
        return options_.tun && (effectiveDomainStrategy(base_, options_.tun) == u"AsIs" ||
                                member(member(base_.rest, "dns"), "queryStrategy") == "UseIPv4");
    }

    void routeOnlyChosenPrograms()
    {
        const Json chosen = anyOf("process", options_.split.onlyApps);
        // Windows looks names up on behalf of the chosen programs, in a process of its own.
        if (options_.tun)
            add("onlyDns", {{"network", "tcp,udp"}, {"port", "53"}}, mainRoute_);
        blockQuic("onlyQuic", chosen);
        add("onlyApps", chosen, mainRoute_);
        if (options_.lanPort)
            add("onlyLan", anyOf("inboundTag", {kLanInboundTag}), mainRoute_);
        add("onlyRest", {{"network", "tcp,udp"}}, {kDirectTag});
    }

    void blockQuic(const QString& origin, Json conditions)
    {
        if (options_.tun)
            add(origin, narrowedToQuic(std::move(conditions)), {kBlockTag});
    }

    void add(const QString& origin, const Json& conditions, const RuleTarget& target)
    {
        Json rule = {{"type", "field"}};
        rule.update(conditions);
        rule[target.isBalancer ? "balancerTag" : "outboundTag"] = target.tag;
        addAsWritten(origin, std::move(rule));
    }

    void addAsWritten(const QString& origin, Json rule)
    {
        written_.rules.push_back(std::move(rule));
        written_.origins.append(origin);
    }

    const CoreConfigOptions& options_;
    const CoreTemplate& base_;
    const GroupRoutes& routes_;
    const RuleTarget mainRoute_;
    RoutingRules written_;
};

}  // namespace

RoutingRules buildRoutingRules(const CoreConfigOptions& options, const CoreTemplate& base, const GroupRoutes& routes)
{
    return RuleWriter(options, base, routes).write();
}

}  // namespace kivo
