#include "app/servers/server_check.h"

#include "app/base/log.h"
#include "app/servers/check_run.h"

namespace kivo {

ServerCheck::ServerCheck(Context context, HelperCores& cores, const ServerCatalog& catalog, ServerHealth& health,
                         const ServerOrder& order)
    : context_(context), cores_(cores), catalog_(catalog), health_(health), order_(order)
{}

void ServerCheck::startServerCheck()
{
    checkAgain_ = true;
    if (!checkRunning_)
        spawn(runWhileAsked());
}

void ServerCheck::discard()
{
    generation_.advance();
    health_.resetServerCheck();
}

Task<> ServerCheck::runWhileAsked()
{
    checkRunning_ = true;
    health_.setCheckPending(true);
    const auto finish = qScopeGuard([this] {
        checkRunning_ = false;
        health_.setCheckPending(false);
        context_.state.notify();
    });
    while (std::exchange(checkAgain_, false))
        co_await runOnce();
}

Task<> ServerCheck::runOnce()
{
    ServerList servers = order_.shownServers();
    servers.removeIf([](const ServerEntry& server) { return !server.ping; });
    health_.keepChecksOf(servers);
    if (servers.isEmpty())
        co_return;

    QList<PingEntry> entries;
    for (const ServerEntry& server : std::as_const(servers))
        entries.append({server, catalog_.templates().templates.value(server.serverKey())});

    const auto ticket = generation_.current();
    const auto run = std::make_shared<CheckRun>(context_.platform.network, health_, servers, ticket);
    const auto failure = co_await failureOf(runProbeCore(
        context_.platform, cores_, entries, [run](ProbePorts ports) { return run->checkThroughPorts(ports); }));
    run->end();
    if (failure)
        logLine("ping: no request through the servers: " + failure->text());
    if (ticket.superseded())
        co_return;

    logLine("ping: request through the servers " + run->summary());
    if (run->anyPassed())
        context_.state.notify();
    else
        health_.resetServerCheck();
}

}  // namespace kivo
