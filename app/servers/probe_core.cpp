#include "app/servers/probe_core.h"

#include "app/corecfg/template_choice.h"
#include "app/model/errors.h"
#include "app/net/default_routes.h"
#include "app/net/name_resolution.h"

namespace kivo {
namespace {

constexpr Duration kJobLimit = 90s;

QSet<QString> hostNamesOf(const QList<PingEntry>& entries)
{
    QSet<QString> names;
    for (const PingEntry& entry : entries) {
        if (!entry.server)
            continue;  // It keeps only its place.
        for (const QString& host : templateServerAddresses(entry.serverTemplate) + QStringList{entry.server->address}) {
            if (!IpAddress::parse(host))
                names.insert(host);
        }
    }
    return names;
}

Task<AddressMap> resolveAll(Network& network, const HelperCores& cores, QSet<QString> hosts)
{
    std::vector<std::pair<QString, Task<std::optional<IpAddress>>>> lookups;
    for (const QString& host : hosts)
        lookups.emplace_back(host, resolveHost(network, host));

    AddressMap addresses;
    for (auto& [host, lookup] : lookups) {
        if (const auto address = co_await lookup)
            addresses.insert(host, address->toString());
        else if (const auto earlier = cores.cachedAddress(host))
            addresses.insert(host, *earlier);
    }
    co_return addresses;
}

}  // namespace

Task<> runProbeCore(Platform platform, HelperCores& cores, QList<PingEntry> entries,
                    std::function<Task<>(ProbePorts, RenewableTimeLimit)> job)
{
    const AddressMap addresses = co_await resolveAll(platform.network, cores, hostNamesOf(entries));
    const auto outside = co_await findOutsideAddress(platform);
    if (!outside && cores.tunActive())
        throw VpnError("no network card outside the tunnel");

    // A listening socket apiece, each opened and closed in turn: for a thousand servers, too long for the UI thread.
    const QList<quint16> ports = co_await runOnWorker(
        [&network = platform.network, count = int(entries.size())] { return network.reserveLocalPorts(count); });
    const auto source = outside ? std::optional(outside->toString()) : std::nullopt;
    // Every link is judged on the way, and the document has an outbound for each: made, written and freed aside, as
    // for a long list either would hold the UI thread.
    const auto [entryPorts, text] = co_await runOnWorker([&, verbose = cores.verbose()] {
        PingConfig built = buildPingConfig(entries, {ports.begin(), ports.end()}, addresses, source, verbose);
        return std::pair(std::move(built.ports), json::encode(built.document));
    });
    co_await cores.runHelperCore(text, [&] {
        const RenewableTimeLimit limit(kJobLimit);
        return limit.apply(job(entryPorts, limit));
    });
}

}  // namespace kivo
