/*
 * Runs a job as if a helper core were serving its document. The document is parsed and kept, its
 * inbound ports are tied to server hosts, and a refusal is thrown before the job begins. Otherwise
 * the job is awaited inside the call, which counts as running until the job ends.
 */
#include "tests/fakes/servers/fake_helper_cores.h"

#include "app/corecfg/outbounds.h"
#include "app/model/errors.h"
#include "common/operator_profile.h"

#include <QScopeGuard>

namespace kivo {

FakeHelperCores::FakeHelperCores(FakeNetwork& network)
{
    network.serve(operator_profile::kConnectivityHost, [](const auto&) { return FakeNetwork::Reply{.status = 204}; });
}

Task<> FakeHelperCores::runHelperCore(QByteArray document, std::function<Task<>()> job)
{
    if (missing)
        throw VpnError("the core is missing");

    // Kept before any refusal, so tests see refused documents too. The local copy stays valid if
    // another call grows the list during a wait.
    const Json config = documents.emplace_back(json::parse(document).value());
    // Inbounds and server outbounds stand in the same order.
    auto inbound = config.at("inbounds").begin();
    for (const Json& outbound : config.at("outbounds")) {
        // An outbound without an address uses up no inbound: ports 9001 and 9002 with outbounds
        // a:443, one without an address, and b:443 give 9001 to a and 9002 to b. Only the part
        // after the last colon is cut off.
        if (const auto endpoint = outboundAddressKey(outbound); endpoint && inbound != config.at("inbounds").end())
            servers_.insert(inbound++->at("port").get<quint16>(), endpoint->section(u':', 0, -2));
    }

    const QString failed = "Failed to start: main: failed to load config files: [stdin:] > ";
    if (refusesAll)
        throw HelperCoreExit(23, {"Xray 26.7.28 (Xray, Penetrates Everything.)", failed + *refusesAll});
    for (const Json& outbound : config.at("outbounds")) {
        const auto endpoint = outboundAddressKey(outbound);
        const QString host = endpoint ? endpoint->section(u':', 0, -2) : QString();
        if (refusedHosts.contains(host)) {
            throw HelperCoreExit(23, {failed + "infra/conf: failed to build outbound config with tag " +
                                      *json::text(outbound.at("tag")) + " > infra/conf: " + refusedHosts.value(host)});
        }
    }

    ++running;
    // Lowers the count however the coroutine ends, also when the job throws.
    const auto stop = qScopeGuard([this] { --running; });
    if (startDelay > 0s)
        co_await delay(startDelay);
    co_await job();
}

std::optional<QString> FakeHelperCores::cachedAddress(const QString& host) const
{
    return addressCache.contains(host) ? std::optional(addressCache.value(host)) : std::nullopt;
}

}  // namespace kivo
