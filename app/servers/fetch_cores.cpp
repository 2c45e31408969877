#include "app/servers/fetch_cores.h"

#include "app/base/log.h"
#include "app/corecfg/core_config.h"
#include "app/corecfg/core_refusals.h"
#include "app/corecfg/outbounds.h"
#include "app/model/server_link.h"
#include "common/operator_profile.h"

namespace kivo {

FetchCores::FetchCores(Network& network, HelperCores& cores, const ServerCatalog& catalog, ServerHealth& health,
                       const ServerChoice& choice, ServerList fallbackServers)
    : network_(network),
      cores_(cores),
      catalog_(catalog),
      health_(health),
      choice_(choice),
      fallbackServers_(std::move(fallbackServers))
{
    // They are few and never change: judged once, here.
    fallbackServers_.removeIf([](const ServerEntry& server) { return linkRefusal(server).has_value(); });
}

ServerList FetchCores::bypassCandidates() const
{
    ServerList candidates;
    QSet<QString> endpoints;
    const auto offer = [&](const ServerEntry& server, bool refused) {
        if (refused)
            return;
        if (!endpoints.contains(server.addressKey()))
            candidates.append(server);
        endpoints.insert(server.addressKey());
    };
    for (const ServerEntry& server : catalog_.servers()) {
        if (server.countryCode() == "RU")
            offer(server, cannotTake(server));
    }
    for (const ServerEntry& server : fallbackServers_)
        offer(server, refused_.contains(server.identity()));
    return candidates;
}

Task<> FetchCores::runCore(ServerEntry server, std::function<Task<>(quint16 port)> job)
{
    const quint16 port = network_.reserveLocalPorts(1).first();
    const Json document = buildCoreConfig(server, {.httpPort = port, .httpAccounts = true});
    if (const auto failure =
            co_await failureOf(cores_.runHelperCore(json::encode(document), [&] { return job(port); }))) {
        noteRefusal(server, *failure);
        failure->rethrow();
    }
}

/// The server's outbound is the one in the document that names it, and the core would refuse it every time.
void FetchCores::noteRefusal(const ServerEntry& server, const Failure& failure)
{
    const auto refusal = coreRefusalOf(failure);
    if (!refusal || refusal->outboundTag != kProxyTag || refused_.contains(server.identity()))
        return;
    logLine("sub: the core cannot take " + refusedServerText(server, nullptr, refusal->reason));
    refused_.insert(server.identity());
    // Where a template of its own stands in for the link, the server connects by that.
    if (!catalog_.templates().templates.contains(server.serverKey()))
        health_.recordUncheckable(server);
}

/// A fetch core has the server's link alone. The list's verdicts on its links came with it, judged on a worker.
bool FetchCores::cannotTake(const ServerEntry& server) const
{
    return refused_.contains(server.identity()) || catalog_.refusedLinkAlone(server);
}

ServerList FetchCores::bestServers() const
{
    constexpr qsizetype kCount = 3;
    ServerList servers;
    for (const ServerEntry& server : choice_.autoCandidates()) {
        if (servers.size() == kCount)
            break;
        if (!cannotTake(server))
            servers.append(server);
    }
    return servers;
}

ServerList builtInFallbackServers()
{
    ServerList servers;
    for (const char* link : operator_profile::kFallbackServers) {
        if (const auto server = parseServerLink(link))
            servers.append(*server);
    }
    return servers;
}

}  // namespace kivo
