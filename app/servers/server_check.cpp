#include "app/servers/server_check.h"

#include "app/base/log.h"
#include "app/servers/check_run.h"

#include <QRegularExpression>

namespace kivo {
namespace {

/// A core that refuses one server refuses them all: that server is left out and the rest tried again, twice at most.
constexpr int kMostCoreStarts = 3;

/// The entry whose outbound, or one of whose hops, has the tag.
std::optional<qsizetype> entryOfTag(const QString& tag)
{
    static const QRegularExpression entryTag(R"(\Aping-(\d+)(-|\z))");
    const auto match = entryTag.match(tag);
    return match.hasMatch() ? std::optional(match.captured(1).toLongLong()) : std::nullopt;
}

}  // namespace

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
    refused_.removeIf([this](const auto& refused) { return !catalog_.find(refused.key()); });
    if (servers.isEmpty())
        co_return;

    QList<PingEntry> entries = entriesFor(servers);
    const auto ticket = generation_.current();
    const auto run = std::make_shared<CheckRun>(context_.platform.network, health_, servers, ticket);
    std::optional<Failure> failure;
    for (int start = 1; start <= kMostCoreStarts; ++start) {
        failure = co_await failureOf(
            runProbeCore(context_.platform, cores_, entries, [run](ProbePorts ports, RenewableTimeLimit limit) {
                return run->checkThroughPorts(std::move(ports), std::move(limit));
            }));
        if (!failure || start == kMostCoreStarts || ticket.superseded() || !leaveOutRefused(*failure, entries))
            break;
    }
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

/// A server that the core has refused is not offered to it again while its link and template stay as they were.
QList<PingEntry> ServerCheck::entriesFor(const ServerList& servers) const
{
    QList<PingEntry> entries;
    for (const ServerEntry& server : servers) {
        const ServerTemplate serverTemplate = catalog_.templates().templates.value(server.serverKey());
        const auto refused = refused_.constFind(server.serverKey());
        const bool asRefused = refused != refused_.cend() && refused->identity == server.identity() &&
                               refused->serverTemplate == serverTemplate;
        entries.append({asRefused ? std::nullopt : std::optional(server), serverTemplate});
    }
    return entries;
}

/// Whether the core named the outbound of a server that it cannot take, which is then left out.
bool ServerCheck::leaveOutRefused(const Failure& failure, QList<PingEntry>& entries)
{
    const auto refusal = coreRefusalOf(failure);
    const auto index = refusal && refusal->outboundTag ? entryOfTag(*refusal->outboundTag) : std::nullopt;
    if (!index || *index >= entries.size() || !entries[*index].server)
        return false;

    PingEntry& entry = entries[*index];
    logLine("ping: the core cannot take " + refusedServerText(*entry.server, entry.serverTemplate, refusal->reason));
    refused_.insert(entry.server->serverKey(), {entry.server->identity(), entry.serverTemplate});
    entry.server.reset();
    return true;
}

}  // namespace kivo
