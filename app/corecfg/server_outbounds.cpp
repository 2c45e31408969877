#include "app/corecfg/server_outbounds.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/core_refusals.h"
#include "app/corecfg/link_outbound.h"
#include "app/corecfg/screening.h"

#include <QHash>

namespace kivo {
namespace {

/// A hop that does not exist is forgotten: the core would refuse the whole document for it.
void renameHops(Json& outbound, const QHash<QString, QString>& newTags)
{
    for (const HopReference& reference : hopReferences()) {
        const auto hop = reference.tagIn(outbound);
        if (hop && newTags.contains(*hop))
            outbound[reference.tag] = newTags.value(*hop);
        else if (hop)
            reference.removeFrom(outbound);
    }
}

std::vector<Json> templateChain(const Json& serverTemplate, const QString& tag)
{
    const Json document = screenTemplateDocument({{"outbounds", expectList(serverTemplate, "outbounds")}});
    const Json* chosen = templateProxyOutbound(document);
    if (!chosen)
        return {};

    std::vector<Json> chain;
    QHash<QString, QString> newTags;
    for (const Json* outbound : dialerChain(*chosen, member(document, "outbounds"))) {
        const QString newTag = outbound == chosen ? tag : tag + '-' + tagOf(*outbound);
        newTags.insert(tagOf(*outbound), newTag);
        chain.emplace_back(*outbound)["tag"] = newTag;
    }
    for (Json& outbound : chain)
        renameHops(outbound, newTags);
    return chain;
}

}  // namespace

std::vector<Json> buildServerOutbounds(const ServerEntry& server, const ServerTemplate& serverTemplate,
                                       const QString& tag, const AddressMap& addressMap)
{
    std::vector<Json> outbounds;
    if (serverTemplate) {
        outbounds = templateChain(*serverTemplate, tag);
        for (Json& outbound : outbounds)
            applyAddressMap(outbound, addressMap);
    } else {
        const auto address = addressMap.find(server.address);
        const auto resolved = address == addressMap.end() ? std::nullopt : std::optional(*address);
        // The address does not change what the core refuses, so the outbound built is the one judged.
        if (Json outbound = buildLinkOutbound(server, resolved); !outboundRefusal(outbound)) {
            outbound["tag"] = tag;
            outbounds.push_back(std::move(outbound));
        }
    }
    return outbounds;
}

}  // namespace kivo
