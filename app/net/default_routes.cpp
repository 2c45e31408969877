/*
 * Finds the local address of the network card that leads out beside any tunnel. The text of `route
 * print` is parsed into default routes, those that belong to tunnels are removed with the help of
 * the adapter list, and the best of the remainder gives the address. Tunnels are known by address
 * range or by adapter name.
 */
#include "app/net/default_routes.h"

#include "app/platform/system_tools.h"

#include <QRegularExpression>

#include <algorithm>

namespace kivo {
namespace {

bool isOnTunnelAdapter(const IpAddress& address, const QList<NetworkInterface>& adapters)
{
    return isOwnTunnelAddress(address) || isForeignTunnelAddress(address) ||
           std::ranges::any_of(adapters, [&](const NetworkInterface& adapter) {
               // The name counts only for the adapter that holds the route's address.
               return adapter.addresses.contains(address) && matchesForeignAdapterPattern(adapter.name);
           });
}

Task<std::optional<IpAddress>> bestOutsideAddress(Platform platform, OnLinkRoutes onLink)
{
    const QList<NetworkInterface> adapters = co_await platform.network.interfaces();
    QList<DefaultRoute> routes = co_await readDefaultRoutes(platform);
    routes.removeIf([&](const DefaultRoute& route) {
        // A half route beats a full default by its longer prefix whatever the metrics, so it tells
        // nothing about the physical card.
        return route.half || (!route.hasGateway && onLink == OnLinkRoutes::skip) ||
               isOnTunnelAdapter(route.interfaceAddress, adapters);
    });
    if (routes.isEmpty())
        co_return std::nullopt;
    // Pairs compare left to right and false sorts before true: a gateway route with metric 50
    // beats an on-link one with metric 5.
    const auto rank = [](const DefaultRoute& route) { return std::pair(!route.hasGateway, route.metric); };
    co_return std::ranges::min(routes, {}, rank).interfaceAddress;
}

}  // namespace

QList<DefaultRoute> parseDefaultRoutes(const QString& output)
{
    // The gateway column of an on-link row is a phrase of the system's language, and may hold blanks.
    static const QRegularExpression row(R"(^\s*0\.0\.0\.0\s+(0|128)\.0\.0\.0\s+(\S.*?)\s+([\d.]+)\s+(\d+)\s*\z)");
    QList<DefaultRoute> routes;
    for (const QString& line : output.split(u'\n')) {
        const auto match = row.match(line);
        // A line that does not match leaves the captures empty, no address is parsed from it, and
        // it is skipped.
        if (const auto address = IpAddress::parse(match.capturedView(3))) {
            routes.append({.interfaceAddress = *address,
                           .metric = match.capturedView(4).toLongLong(),
                           .hasGateway = IpAddress::parse(match.capturedView(2)).has_value(),
                           .half = match.capturedView(1) == u"128"});
        }
    }
    return routes;
}

Task<QList<DefaultRoute>> readDefaultRoutes(Platform platform)
{
    co_return parseDefaultRoutes((co_await runSystemTool(platform, 5s, "route", {"print", "-4", "0.0.0.0"})).text);
}

bool matchesForeignAdapterPattern(const QString& adapterName)
{
    // Found anywhere in the name, so "wg0" and "My VPN" both match.
    static const QRegularExpression foreignAdapterPattern(
        "tun|tap|vpn|clash|meta|wireguard|wg|xray|sing|v2ray|hiddify|nekoray|outline|kivo",
        QRegularExpression::CaseInsensitiveOption);
    return adapterName.contains(foreignAdapterPattern);
}

bool isOwnTunnelAddress(const IpAddress& address)
{
    static const IpNetwork subnet = *IpNetwork::parse(u"172.19.77.0/24");
    return subnet.contains(address);
}

bool isForeignTunnelAddress(const IpAddress& address)
{
    static const IpNetwork range = *IpNetwork::parse(u"198.18.0.0/15");
    return range.contains(address);
}

Task<std::optional<IpAddress>> findOutsideAddress(Platform platform, OnLinkRoutes onLink)
{
    return orNone(bestOutsideAddress(platform, onLink));
}

}  // namespace kivo
