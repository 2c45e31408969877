/*
 * Finds a host's addresses by racing the system resolver against DNS over HTTPS. Both resolveHost
 * and resolveAllStaggered go through raceResolvers, which starts with systemLookup and brings in
 * httpsLookup after the stagger or when the system has no answer. A lookup without a usable
 * address counts as failed, so the other route can still win; raceResolvers turns a failed or
 * overlong race into an empty list.
 */
#include "app/net/name_resolution.h"

#include "app/base/codecs.h"
#include "app/base/race.h"
#include "app/net/default_routes.h"
#include "app/net/http_client.h"
#include "common/operator_profile.h"

namespace kivo {
namespace {

using Addresses = QList<IpAddress>;

constexpr Duration kOverallLimit = 8s;
constexpr Duration kResolverLimit = 5s;

enum class Family { v4, any };

Task<Addresses> systemLookup(Network& network, QString host, Family family)
{
    Addresses addresses = co_await network.lookup(host);
    addresses.removeIf([family](const IpAddress& address) {
        return !isUsableAddress(address) || (family == Family::v4 && address.isV6());
    });
    if (addresses.isEmpty())
        throw NetworkError("no usable address");
    co_return addresses;
}

Task<std::optional<IpAddress>> queryHttpsResolver(Network& network, QString resolver, QString host)
{
    constexpr int kTypeA = 1;
    const HttpClient client(network, kResolverLimit);
    const HttpResponse response = co_await client.fetch(
        {Url::of(resolver + "?name=" + percentEncode(host) + "&type=A"), {{"accept", "application/dns-json"}}},
        HttpLimits::each(kResolverLimit));
    const auto document = json::parse(response.body);
    if (response.status != 200 || !document)
        co_return std::nullopt;

    // An answer can list CNAME records, whose data is a name, before the address, so records of
    // other types are passed over.
    for (const Json& record : json::elements(json::member(*document, "Answer"))) {
        const auto address = IpAddress::parse(json::textForm(json::member(record, "data")));
        if (json::integer(json::member(record, "type")) == kTypeA && address && isUsableAddress(*address))
            co_return address;
    }
    co_return std::nullopt;
}

Task<Addresses> httpsLookup(Network& network, QString host)
{
    co_return Addresses{co_await required(resolveOverHttps(network, host))};
}

Task<Addresses> raceResolvers(Network& network, QString host, Family family, Duration stagger)
{
    // The lambda refers to this coroutine's own host, so the race has to be awaited here, while
    // the frame lives, and not handed to the caller.
    auto race = raceRoutes(systemLookup(network, host, family), stagger,
                           [&network, host] { return httpsLookup(network, host); });
    co_return (co_await orNone(withTimeLimit(std::move(race), kOverallLimit))).value_or(Addresses());
}

}  // namespace

bool isUsableAddress(const IpAddress& address)
{
    static const IpNetwork thisNetwork = *IpNetwork::parse(u"0.0.0.0/8");
    return !address.isLoopback() && !address.isAllZeros() && !thisNetwork.contains(address) &&
           !isForeignTunnelAddress(address);
}

Task<std::optional<IpAddress>> resolveHost(Network& network, QString host)
{
    if (const auto literal = IpAddress::parse(host))
        co_return literal;
    const Addresses addresses = co_await raceResolvers(network, host, Family::v4, 400ms);
    co_return addresses.isEmpty() ? std::nullopt : std::optional(addresses.first());
}

Task<std::optional<IpAddress>> resolveOverHttps(Network& network, QString host)
{
    std::vector<Task<std::optional<IpAddress>>> queries;
    queries.reserve(operator_profile::kDnsOverHttpsUrls.size());
    for (const char* resolver : operator_profile::kDnsOverHttpsUrls)
        queries.push_back(queryHttpsResolver(network, resolver, host));
    return firstNonNull(std::move(queries));
}

Task<QList<IpAddress>> resolveAllStaggered(Network& network, QString host, Duration stagger)
{
    return raceResolvers(network, std::move(host), Family::any, stagger);
}

}  // namespace kivo
