#include "app/corecfg/outbounds.h"

#include "app/corecfg/config_json.h"

#include <algorithm>

namespace kivo {

Json directOutbound()
{
    return {{"tag", kDirectTag}, {"protocol", "freedom"}};
}

Json blockOutbound()
{
    return {{"tag", kBlockTag}, {"protocol", "blackhole"}};
}

QString tagOf(const Json& tagged)
{
    return json::textForm(member(tagged, "tag"));
}

bool selects(const Json& selector, const QString& tag)
{
    return findItem(selector,
                    [&](const Json& prefix) { return prefix.is_string() && tag.startsWith(json::textForm(prefix)); });
}

bool isProxyOutbound(const Json& outbound)
{
    const QString protocol = json::textForm(member(outbound, "protocol"));
    return outbound.is_object() && !isOneOf(protocol, {u"freedom", u"blackhole", u"dns", u"loopback"});
}

bool isNonProxyOutbound(const Json& outbound)
{
    const Json& protocol = member(outbound, "protocol");
    const bool chained = !member(outbound, "proxySettings").is_null() ||
                         !member(member(member(outbound, "streamSettings"), "sockopt"), "dialerProxy").is_null();
    return protocol == "blackhole" || (protocol == "freedom" && !chained);
}

const Json* findOutboundServer(const Json& outbound)
{
    const Json& settings = member(outbound, "settings");
    const Json* server = &settings;
    for (const char* key : {"vnext", "servers"}) {
        if (const auto& servers = json::elements(member(settings, key)); !servers.empty()) {
            server = &servers.front();
            break;
        }
    }
    return member(*server, "address").is_null() || member(*server, "port").is_null() ? nullptr : server;
}

std::optional<QString> outboundAddressKey(const Json& outbound)
{
    const Json* server = findOutboundServer(outbound);
    if (!server)
        return std::nullopt;
    return json::textForm(member(*server, "address")) + ':' + json::textForm(member(*server, "port"));
}

namespace {

/// Without a "serverName" the core sends the outbound's address as the name of the server, which no certificate has
/// once the address is a resolved one.
void keepServerName(Json& outbound, const QString& host)
{
    const QString security = json::text(member(member(outbound, "streamSettings"), "security")).value_or("").toLower();
    const char* key = security == u"tls" ? "tlsSettings" : security == u"reality" ? "realitySettings" : nullptr;
    Json* settings = key ? &outbound["streamSettings"][key] : nullptr;
    if (settings && (settings->is_null() || settings->is_object()) &&
        json::text(member(*settings, "serverName")).value_or("").isEmpty())
        (*settings)["serverName"] = host;
}

}  // namespace

void applyAddressMap(Json& outbound, const AddressMap& addressMap)
{
    auto* server = const_cast<Json*>(findOutboundServer(outbound));  // It lies inside `outbound`.
    if (!server || !isProxyOutbound(outbound))
        return;
    const QString host = json::textForm(member(*server, "address"));
    if (const auto found = addressMap.find(host); found != addressMap.end()) {
        (*server)["address"] = *found;
        keepServerName(outbound, host);
    }
}

std::optional<QString> HopReference::tagIn(const Json& outbound) const
{
    return outbound.contains(tag) ? json::text(outbound[tag]) : std::nullopt;
}

void HopReference::removeFrom(Json& outbound) const
{
    outbound[setting.parent_pointer()].erase(setting.back());
}

const std::vector<HopReference>& hopReferences()
{
    using Path = Json::json_pointer;
    static const std::vector<HopReference> kReferences = {
        {.tag = Path("/streamSettings/sockopt/dialerProxy"), .setting = Path("/streamSettings/sockopt/dialerProxy")},
        {.tag = Path("/proxySettings/tag"), .setting = Path("/proxySettings")},
    };
    return kReferences;
}

QSet<QString> referencedDialerTags(const Json& outbounds)
{
    QSet<QString> tags;
    for (const Json& outbound : json::elements(outbounds)) {
        for (const HopReference& reference : hopReferences()) {
            if (const auto tag = reference.tagIn(outbound))
                tags.insert(*tag);
        }
    }
    return tags;
}

std::vector<const Json*> dialerChain(const Json& first, const Json& outbounds)
{
    QHash<QString, const Json*> unreached;
    for (const Json& outbound : objectsOf(outbounds))
        unreached.insert(tagOf(outbound), &outbound);
    unreached.remove(tagOf(first));

    std::vector<const Json*> chain = {&first};
    for (size_t i = 0; i < chain.size(); ++i) {
        for (const HopReference& reference : hopReferences()) {
            const auto tag = reference.tagIn(*chain[i]);
            if (const Json* hop = tag ? unreached.take(*tag) : nullptr)
                chain.push_back(hop);
        }
    }
    return chain;
}

const Json* templateProxyOutbound(const Json& document)
{
    const Json& outbounds = member(document, "outbounds");
    const Json* tagged = findTagged(outbounds, kProxyTag);
    return tagged ? tagged : findItem(outbounds, isProxyOutbound);
}

QSet<QString> proxyOutboundTags(const Json& document)
{
    const Json& outbounds = member(document, "outbounds");
    QSet<QString> tags;
    for (const Json& outbound : json::elements(outbounds)) {
        const QString tag = json::text(member(outbound, "tag")).value_or("");
        if (!tag.isEmpty() && isProxyOutbound(outbound))
            tags.insert(tag);
    }
    return tags - referencedDialerTags(outbounds);
}

}  // namespace kivo
