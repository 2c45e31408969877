/*
 * Derives from a routing rule a copy that sends its UDP port 443 traffic to the block outbound, or
 * nothing when the rule's own network or port shuts that traffic out.
 */
#include "app/corecfg/quic_block.h"

#include "app/corecfg/outbounds.h"
#include "app/corecfg/rule_values.h"

namespace kivo {

Json narrowedToQuic(Json conditions)
{
    conditions["network"] = "udp";
    conditions["port"] = "443";
    return conditions;
}

std::optional<Json> quicBlockTwin(const Json& rule)
{
    const Json& network = json::member(rule, "network");
    const Json& port = json::member(rule, "port");
    if (!network.is_null() && !commaSeparatedValues(network).contains(u"udp"))
        return std::nullopt;
    // Only a definite no counts; an absent port means any port.
    if (!port.is_null() && portMatches(port, 443) == RuleMatch::no)
        return std::nullopt;

    Json twin = narrowedToQuic(rule);
    for (const char* key : {"outboundTag", "balancerTag", "ruleTag"})
        twin.erase(key);
    twin["outboundTag"] = kBlockTag;
    return twin;
}

}  // namespace kivo
