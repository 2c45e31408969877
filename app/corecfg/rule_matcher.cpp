#include "app/corecfg/rule_matcher.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/list_conditions.h"
#include "app/corecfg/outbounds.h"
#include "app/corecfg/rule_values.h"
#include "app/corecfg/template_rules.h"

#include <algorithm>

namespace kivo {
namespace {

/// A condition with an empty list restricts nothing.
template <class Test>
RuleMatch emptyOrAny(const QStringList& entries, Test test)
{
    return matchIf(entries.isEmpty() || std::ranges::any_of(entries, test));
}

QString programName(const QString& file)
{
    const QString name = file.toLower();
    return name.endsWith(u".exe") ? name.chopped(4) : name;
}

bool namesProgram(const QString& entry, const QString& process)
{
    const bool isPath = entry.contains('/') || entry.contains('\\');
    return !process.isEmpty() && !isPath && programName(entry) == programName(process);
}

RuleMatch matchConnection(std::string_view key, const Json& value, const RouteQuery& query)
{
    const QString sniffed = query.port == 80 ? "http1" : "tls";
    const QStringList entries = ruleValueStrings(value);
    if (key == "inboundTag")
        return emptyOrAny(entries, [&](const QString& tag) { return tag == query.inboundTag; });
    if (key == "network")
        return emptyOrAny(commaSeparatedValues(value),
                          [](const QString& network) { return network.toLower() == u"tcp"; });
    if (key == "protocol")
        return emptyOrAny(entries, [&](const QString& protocol) { return sniffed.startsWith(protocol); });
    if (key == "process")
        return emptyOrAny(entries, [&](const QString& entry) { return namesProgram(entry, query.process); });
    if (key == "port")
        return portMatches(value, query.port);
    if (key == "user" || key == "vlessRoute")
        return matchIf(entries.isEmpty());
    if (key == "attrs" && !sniffed.startsWith(u"http"))
        return RuleMatch::no;
    return RuleMatch::undecidable;
}

/// One walk over the rules, in which address conditions see `addresses`.
struct Pass {
    const RouteQuery& query;
    QList<IpAddress> addresses;
    GeoDataReader& geoData;

    EntryMatch conditionMatches(std::string_view key, const Json& value) const
    {
        if (key == "domain" || key == "domains")
            return matchDomainList(value, query.domain, geoData);
        if (key == "ip")
            return matchIpList(value, addresses, geoData);
        return {matchConnection(key, value, query)};
    }

    EntryMatch ruleMatches(const Json& rule) const
    {
        EntryMatch all{RuleMatch::yes};
        for (const auto& [key, value] : json::members(rule)) {
            if (!isRuleCondition(key) || (key == "domain" && !member(rule, "domains").is_null()))
                continue;
            const auto [match, entry] = conditionMatches(key, value);
            if (match == RuleMatch::no)
                return {};
            all = {std::min(all.match, match), entry ? entry : all.entry};
        }
        return all;
    }

    void findFirstMatchingRule(const Json::array_t& rules, RuleHit& hit) const
    {
        for (qsizetype i = 0; i < std::ssize(rules) && !hit.ruleIndex; ++i) {
            const auto [match, entry] = ruleMatches(rules[i]);
            hit.approximate |= match == RuleMatch::undecidable;
            if (match == RuleMatch::yes) {
                hit.ruleIndex = i;
                hit.entry = entry;
            }
        }
    }
};

QList<IpAddress> lookedUpAddresses(const RouteQuery& query, const Json& queryStrategy)
{
    QList<IpAddress> addresses;
    for (const IpAddress& address : query.resolved) {
        if (queryStrategy != (address.unmapped().isV4() ? "UseIPv6" : "UseIPv4"))
            addresses.append(address.unmapped());
    }
    return addresses;
}

RouteKind kindOf(const Json& outbound)
{
    if (!isNonProxyOutbound(outbound))
        return RouteKind::vpn;
    return member(outbound, "protocol") == "blackhole" ? RouteKind::block : RouteKind::direct;
}

}  // namespace

RuleHit matchRoutingRules(const Json& document, const RouteQuery& query, GeoDataReader& geoData)
{
    const Json& routing = member(document, "routing");
    const auto& rules = json::elements(member(routing, "rules"));
    const QString strategy = query.domain.isEmpty() ? "" : json::textForm(member(routing, "domainStrategy")).toLower();

    const QList<IpAddress> own = query.address ? QList{query.address->unmapped()} : QList<IpAddress>();
    QList<IpAddress> lookedUp = lookedUpAddresses(query, member(member(document, "dns"), "queryStrategy"));
    if (lookedUp.isEmpty())
        lookedUp = own;

    RuleHit hit;
    Pass{query, strategy == u"ipondemand" ? lookedUp : own, geoData}.findFirstMatchingRule(rules, hit);
    if (!hit.ruleIndex && strategy == u"ipifnonmatch")
        Pass{query, lookedUp, geoData}.findFirstMatchingRule(rules, hit);

    const Json& outbounds = member(document, "outbounds");
    const Json* outbound = nullptr;
    if (hit.ruleIndex) {
        const Json& rule = rules[*hit.ruleIndex];
        const auto tag = json::text(member(rule, "outboundTag"));
        if (!tag && member(rule, "balancerTag").is_string())
            return hit;
        hit.outboundTag = tag.value_or("");
        outbound = findTagged(outbounds, hit.outboundTag);
    }
    if (outbound || !json::elements(outbounds).empty())
        hit.kind = kindOf(outbound ? *outbound : outbounds.front());
    return hit;
}

}  // namespace kivo
