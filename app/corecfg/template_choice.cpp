/*
 * Decides which template a connection is built from, and narrows a group's template to the one
 * server in use. `templateForServer` tries the group's template first through
 * `pinTemplateToServer`, which looks up the server's outbound by address key, keeps it with its
 * dialer chain, and leads the rules that went to a balancer or a proxy outbound to it. If the
 * group's template has no such outbound, the one stored under the server's own key is taken, which
 * may be null.
 */
#include "app/corecfg/template_choice.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/outbounds.h"

#include <QSet>

namespace kivo {
namespace {

const Json* findOutboundOf(const ServerEntry& server, const Json& outbounds)
{
    const auto leadsThere = [key = server.addressKey()](const Json& outbound) {
        return isProxyOutbound(outbound) && outboundAddressKey(outbound) == key;
    };
    const Json* sameProtocol = findItem(outbounds, [&](const Json& outbound) {
        return leadsThere(outbound) && json::text(member(outbound, "protocol")) == server.protocol;
    });
    // Outbounds with different protocols can share an address key, so one with the server's
    // protocol wins, and the first with just the address is the second choice.
    return sameProtocol ? sameProtocol : findItem(outbounds, leadsThere);
}

Json pinnedOutbounds(const Json& chosen, const Json& outbounds)
{
    Json pinned = Json::array();
    for (const Json* outbound : dialerChain(chosen, outbounds)) {
        if (isProxyOutbound(*outbound))
            pinned.push_back(*outbound);
    }
    // The chain has to begin with the chosen outbound, as its first kept link gets the proxy tag.
    // The hops after it keep their own tags, so references to them still resolve.
    pinned.front()["tag"] = kProxyTag;
    for (const Json& outbound : json::elements(outbounds)) {
        if (!isProxyOutbound(outbound))
            pinned.push_back(outbound);
    }
    return pinned;
}

Json pinnedRules(const Json& rules, const Json& outbounds)
{
    QSet<QString> proxyTags;
    for (const Json& outbound : json::elements(outbounds) | std::views::filter(isProxyOutbound))
        proxyTags.insert(tagOf(outbound));

    Json pinned = copyObjects(rules);
    for (Json& rule : pinned) {
        const auto tag = json::text(member(rule, "outboundTag"));
        // `erase` comes first in the test, so a balancer key goes even when the rule names an
        // outbound as well. A rule that leads to an outbound other than a proxy keeps its tag.
        if (rule.erase("balancerTag") > 0 || (tag && proxyTags.contains(*tag)))
            rule["outboundTag"] = kProxyTag;
    }
    return pinned;
}

}  // namespace

ServerTemplate templateForServer(const TemplateSet& templates, const AutoGroup* autoGroup, const ServerEntry& server)
{
    if (autoGroup && autoGroup->serverTemplate) {
        if (auto pinned = pinTemplateToServer(*autoGroup->serverTemplate, server))
            return pinned;
    }
    return templates.templates.value(server.serverKey());
}

ServerTemplate pinTemplateToServer(const Json& groupTemplate, const ServerEntry& server)
{
    const Json& outbounds = member(groupTemplate, "outbounds");
    const Json* chosen = findOutboundOf(server, outbounds);
    if (!chosen)
        return nullptr;

    Json pinned = groupTemplate;
    // Observers and balancers serve a choice among servers that is already made here, and their
    // selectors could name outbounds that are gone.
    pinned.erase("observatory");
    pinned.erase("burstObservatory");
    pinned["outbounds"] = pinnedOutbounds(*chosen, outbounds);
    if (Json* routing = editableObject(pinned, "routing")) {
        routing->erase("balancers");
        (*routing)["rules"] = pinnedRules(member(*routing, "rules"), outbounds);
    }
    return std::make_shared<const Json>(std::move(pinned));
}

QStringList templateServerAddresses(const ServerTemplate& serverTemplate)
{
    if (!serverTemplate)
        return {};

    QStringList hosts;
    for (const Json& outbound : json::elements(member(*serverTemplate, "outbounds"))) {
        if (const Json* server = findOutboundServer(outbound); server && isProxyOutbound(outbound))
            hosts.append(json::textForm(member(*server, "address")));
    }
    hosts.removeDuplicates();
    return hosts;
}

}  // namespace kivo
