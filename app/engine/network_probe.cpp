/*
 * Tells whether the network reaches anything outside, whether its addresses have changed, and what
 * kind of network it is, judged by which groups of sites answer. A probe that fails or runs out of
 * time counts as no answer rather than as an error. The signature is a sorted list of text
 * entries, so two of them can be compared directly.
 */
#include "app/engine/network_probe.h"

#include "app/base/log.h"
#include "app/base/race.h"
#include "app/net/default_routes.h"
#include "app/net/http_client.h"
#include "common/operator_profile.h"

#include <algorithm>
#include <span>

namespace kivo {
namespace {

constexpr Duration kProbeTimeout = 4s;
constexpr Duration kSiteLimit = 5s;
constexpr Duration kSignatureLimit = 10s;

// Never returns false: a failed or late connection leaves as an exception, by which `firstSuccess`
// tells it from a success.
Task<bool> reach(Network& network, QString endpoint, IpAddress source)
{
    const auto socket = network.makeSocket();
    // Expects `host:port` with a single colon; a missing port would become 0.
    const quint16 port = endpoint.section(u':', 1).toUShort();
    co_await withTimeLimit(socket->connect(endpoint.section(u':', 0, 0), port, source), kProbeTimeout);
    co_return true;
}

Task<int> countAnswering(Network& network, std::span<const char* const> sites)
{
    std::vector<Task<std::optional<bool>>> probes;
    for (const char* site : sites)
        probes.push_back(orNone(withTimeLimit(probeSite(network, site, kProbeTimeout), kSiteLimit)));
    int answering = 0;
    // Adds 1 only for a definite true; false and none both add 0.
    for (auto& probe : probes)
        answering += co_await probe == true;
    co_return answering;
}

Task<NetworkKind> classifyNetwork(Network& network)
{
    using operator_profile::kDomesticSites, operator_profile::kForeignSites;
    auto domesticProbes = countAnswering(network, kDomesticSites);
    const int foreign = co_await countAnswering(network, kForeignSites);
    const int allowed = co_await domesticProbes;

    // One foreign answer is enough for an open network, even with no domestic one. Foreign 0 and
    // allowed 2 give whitelist; 0 and 0 give offline.
    const auto [kind, name] = foreign > 0   ? std::pair(NetworkKind::open, "open")
                              : allowed > 0 ? std::pair(NetworkKind::whitelist, "whitelist")
                                            : std::pair(NetworkKind::offline, "offline");
    logLine(QString("network: %1 (allowed %2/%3, foreign %4/%5)")
                .arg(name)
                .arg(allowed)
                .arg(kDomesticSites.size())
                .arg(foreign)
                .arg(kForeignSites.size()));
    co_return kind;
}

}  // namespace

Task<bool> hasNetwork(Platform platform)
{
    const auto source = co_await findOutsideAddress(platform, OnLinkRoutes::asLastResort);
    // With no address to connect from, the answer is no without a probe.
    if (!source)
        co_return false;
    std::vector<Task<bool>> attempts;
    attempts.reserve(operator_profile::kPresenceEndpoints.size());
    for (const char* endpoint : operator_profile::kPresenceEndpoints)
        attempts.push_back(reach(platform.network, endpoint, *source));
    // A single endpoint that accepts a connection settles it; if all fail, `orNone` turns the
    // error into none and the result is false.
    co_return (co_await orNone(firstSuccess(std::move(attempts)))).has_value();
}

Task<std::optional<NetworkSignature>> networkSignature(Network& network)
{
    const auto adapters = co_await orNone(withTimeLimit(network.interfaces(), kSignatureLimit));
    // None stands for a list that could not be read, unlike an empty signature, which means that
    // no adapter has an address.
    if (!adapters)
        co_return std::nullopt;
    NetworkSignature entries;
    for (const NetworkInterface& adapter : *adapters) {
        for (const IpAddress& address : adapter.addresses)
            entries.append(adapter.name + u'=' + address.toString());
    }
    // The order in which the system lists its adapters must not look like a change.
    entries.sort();
    co_return entries;
}

bool isSignificantNetworkChange(const NetworkSignature& before, const NetworkSignature& after)
{
    // Only a loss counts. From A and B to A alone is significant, from A to A and B is not.
    // Addresses in 169.254 are link-local ones that a computer gives itself, so losing one is
    // ignored.
    return std::ranges::any_of(
        before, [&](const QString& entry) { return !entry.contains("=169.254.") && !after.contains(entry); });
}

Task<bool> probeSite(Network& network, QString url, Duration timeout)
{
    const HttpClient client(network, timeout);
    // HEAD asks for no body, and without redirects the result speaks for this site alone, not for
    // one that it points to.
    const HttpRequest request{.url = Url::of(url), .method = "HEAD", .followRedirects = false};
    co_return !co_await failureOf(client.fetch(request, HttpLimits::each(timeout)));
}

Task<NetworkKind> NetworkProbe::networkKind()
{
    return classification_.join([this] { return classifyNetwork(network_); });
}

}  // namespace kivo
