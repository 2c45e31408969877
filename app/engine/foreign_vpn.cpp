/*
 * Detects another program's VPN by matching the default routes to the adapters that own their
 * addresses, and turns a hit into advice for the user. The search is a plain function over the two
 * lists; the coroutines around it fetch them, bound the wait and word the message.
 */
#include "app/engine/foreign_vpn.h"

#include "app/base/log.h"
#include "app/core/i18n.h"

#include <algorithm>

namespace kivo {
namespace {

Task<std::optional<QString>> lookForForeignAdapter(Platform platform)
{
    const QList<DefaultRoute> routes = co_await readDefaultRoutes(platform);
    co_return findForeignVpnAdapter(routes, co_await platform.network.interfaces());
}

}  // namespace

std::optional<QString> findForeignVpnAdapter(QList<DefaultRoute> routes, const QList<NetworkInterface>& adapters)
{
    // Own routes go first, so that their metric cannot outrank a foreign one in the comparison
    // below.
    routes.removeIf([](const DefaultRoute& route) { return isOwnTunnelAddress(route.interfaceAddress); });
    // A half route is more specific than a full one and wins whatever the metrics. Among full
    // routes the lowest metric counts: of 25 and 50 only 25 passes, while two at 25 both pass.
    const auto inEffect = [&](const DefaultRoute& route) {
        return route.half || std::ranges::none_of(routes, [&](const DefaultRoute& other) {
                   return !other.half && other.metric < route.metric;
               });
    };

    for (const NetworkInterface& adapter : adapters) {
        const auto tunnels = [&](const DefaultRoute& route) {
            return adapter.addresses.contains(route.interfaceAddress) && inEffect(route) &&
                   (isForeignTunnelAddress(route.interfaceAddress) || matchesForeignAdapterPattern(adapter.name));
        };
        if (!adapter.name.contains("kivo", Qt::CaseInsensitive) && std::ranges::any_of(routes, tunnels))
            return adapter.name;
    }
    return std::nullopt;
}

Task<std::optional<QString>> checkForeignVpn(Platform platform)
{
    const auto name = co_await orNone(withTimeLimit(lookForForeignAdapter(platform), 10s));
    if (!name)
        co_return std::nullopt;
    logLine("vpn: foreign VPN adapter: " + *name);
    co_return i18n::trArgs("Возможно, у вас включён другой VPN ({name}). Выключите его либо перезагрузите компьютер и "
                           "попробуйте снова.",
                           {{"name", *name}});
}

}  // namespace kivo
