/*
 * Answers where a target would go by gathering a server, the target's addresses and the current
 * settings into one setup, which the overload from corecfg then evaluates.
 */
#include "app/controller/route_check.h"

#include "app/net/name_resolution.h"

namespace kivo {
namespace {

std::optional<ServerEntry> serverToCheck(const Connection& connection, const Servers& servers)
{
    // The order is the rule: the server in use, then the user's choice, then the automatic pick.
    // The first of the list is the last resort, and only an empty list gives none.
    for (const auto& server :
         {connection.currentServer(), servers.choice.selectedServer(), servers.choice.autoPick()}) {
        if (server)
            return server;
    }
    const ServerList& all = servers.catalog.servers();
    return all.isEmpty() ? std::nullopt : std::optional(all.first());
}

}  // namespace

Task<std::optional<RouteCheckResult>> runRouteCheck(AppController& app, RouteCheckTarget target)
{
    const auto server = serverToCheck(app.connection, app.servers);
    if (!server)
        co_return std::nullopt;

    QList<IpAddress> resolved;
    // A target that already has an address needs no lookup, and the list stays empty.
    if (!target.address)
        resolved = co_await resolveAllStaggered(app.context.platform.network, target.host);

    // The settings as they are once the name has been looked up, which can take seconds.
    const CoreConfigOptions options = connectionOptions(app.settings, app.servers, *server);
    const RouteCheckSetup setup{*server,       options.serverTemplate, options.tun,
                                options.split, options.serviceRules,   app.folders.core()};
    co_return co_await runRouteCheck(setup, target, resolved);
}

}  // namespace kivo
