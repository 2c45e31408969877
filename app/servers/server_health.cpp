#include "app/servers/server_health.h"

namespace kivo {
namespace {

constexpr Duration kLongDownAfter = 300s;

}  // namespace

// A screen asks these of every server it shows at each change, so each builds the server's key once.

std::optional<int> ServerHealth::displayedPing(const ServerEntry& server) const
{
    const QString key = server.serverKey();
    const auto ping = pingOf(key, server);
    if (!ping || checkWaiting_.contains(key) || coreCannotTake(key))
        return std::nullopt;
    return checkResults_.value(key, *ping);
}

bool ServerHealth::isMeasuring(const ServerEntry& server) const
{
    return isBeingPinged(server) || (checkPending_ && awaitsCheck(server));
}

bool ServerHealth::isUnavailable(const ServerEntry& server) const
{
    const QString key = server.serverKey();
    const auto ping = pingOf(key, server);
    return (ping ? checkWaiting_.contains(key) : hasFailed(server)) || coreCannotTake(key);
}

bool ServerHealth::coreCannotTake(const ServerEntry& server) const
{
    return coreCannotTake(server.serverKey());
}

bool ServerHealth::coreCannotTake(const QString& key) const
{
    return uncheckable_.contains(key) || catalog_.refusedLink(key);
}

bool ServerHealth::lastPingFailed(const ServerEntry& server) const
{
    return !pingOf(server) && hasFailed(server);
}

bool ServerHealth::hasFailed(const ServerEntry& server) const
{
    return !failingSince_.isEmpty() && failingSince_.contains(server.identity());
}

ServerList ServerHealth::bestFirst(const ServerList& servers) const
{
    const bool byCheck = ranksByCheck(servers);
    std::vector<Rank> ranks;
    ranks.reserve(servers.size());
    for (qsizetype i = 0; i < servers.size(); ++i)
        ranks.push_back(rankOf(servers[i], i, byCheck));
    std::ranges::sort(ranks);

    ServerList sorted;
    sorted.reserve(servers.size());
    for (const auto& [tier, milliseconds, position] : ranks)
        sorted.append(servers[position]);
    return sorted;
}

std::optional<ServerEntry> ServerHealth::bestAt(const QList<qsizetype>& positions) const
{
    struct Standing {
        std::optional<int> ping;
        bool cannotTake;
    };
    std::vector<Standing> standings;
    standings.reserve(positions.size());
    bool byCheck = true;
    for (const qsizetype position : positions) {
        const QString& key = catalog_.serverKeyAt(position);
        const Standing& standing = standings.emplace_back(catalog_.servers().at(position).ping,
                                                          uncheckable_.contains(key) || catalog_.refusedLink(key));
        byCheck = byCheck && !awaitsCheck(key, standing.ping, standing.cannotTake);
    }

    std::optional<Rank> best;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const Rank rank = rankOf(catalog_.serverKeyAt(positions[i]), standings[i].ping, standings[i].cannotTake,
                                 positions[i], byCheck);
        if (!best || rank < *best)
            best = rank;
    }
    return best ? std::optional(catalog_.servers().at(std::get<qsizetype>(*best))) : std::nullopt;
}

bool ServerHealth::ranksByCheck(const ServerList& servers) const
{
    return std::ranges::none_of(servers, [this](const auto& server) { return awaitsCheck(server); });
}

ServerHealth::Rank ServerHealth::rankOf(const ServerEntry& server, qsizetype position, bool byCheck) const
{
    const QString key = server.serverKey();
    return rankOf(key, pingOf(key, server), coreCannotTake(key), position, byCheck);
}

ServerHealth::Rank ServerHealth::rankOf(const QString& key, std::optional<int> ping, bool cannotTake,
                                        qsizetype position, bool byCheck) const
{
    if (cannotTake)
        return {Tier::refused, ping.value_or(std::numeric_limits<int>::max()), position};
    if (!ping)
        return {Tier::silent, 0, position};
    if (checkWaiting_.contains(key))
        return {Tier::carriesNothing, *ping, position};
    return {Tier::working, byCheck ? checkResults_.value(key) : *ping, position};
}

void ServerHealth::setMeasuring(const ServerEntry& server, bool measuring)
{
    if (measuring)
        measuring_.insert(server.identity());
    else
        measuring_.remove(server.identity());
    state_.notifySoon();
}

void ServerHealth::recordPing(const ServerEntry& server, std::optional<int> ping)
{
    if (!ping)
        markFailing(server);
    else if (!checkWaiting_.contains(server.serverKey()))  // Else only a request that passes clears it.
        clearFailing(server);
}

void ServerHealth::recordCheckPassed(const ServerEntry& server, int milliseconds)
{
    ++checkRevision_;
    uncheckable_.remove(server.serverKey());
    checkResults_.insert(server.serverKey(), milliseconds);
    checkWaiting_.remove(server.serverKey());
    clearFailing(server);
    state_.notifySoon();
}

void ServerHealth::recordCheckFailed(const ServerEntry& server)
{
    ++checkRevision_;
    uncheckable_.remove(server.serverKey());
    checkResults_.remove(server.serverKey());
    checkWaiting_.insert(server.serverKey());
    markFailing(server);
    state_.notifySoon();
}

void ServerHealth::forgetCheck(const ServerEntry& server)
{
    ++checkRevision_;
    checkResults_.remove(server.serverKey());
    if (checkWaiting_.remove(server.serverKey()))
        clearFailing(server);
}

void ServerHealth::recordUncheckable(const ServerEntry& server)
{
    ++checkRevision_;
    forgetCheck(server);
    uncheckable_.insert(server.serverKey());
}

void ServerHealth::keepChecksOf(const ServerList& servers)
{
    ++checkRevision_;
    QSet<QString> keys;
    for (const ServerEntry& server : servers)
        keys.insert(server.serverKey());
    checkResults_.removeIf([&](const auto& result) { return !keys.contains(result.key()); });
    checkWaiting_.intersect(keys);
    uncheckable_.intersect(keys);
}

void ServerHealth::resetServerCheck()
{
    if (checkResults_.isEmpty() && checkWaiting_.isEmpty() && uncheckable_.isEmpty())
        return;
    for (const ServerEntry& server : catalog_.servers()) {
        if (server.ping)
            forgetCheck(server);
    }
    keepChecksOf({});
    state_.notify();
}

void ServerHealth::clear()
{
    failingSince_.clear();
    if (!unavailable_.isEmpty()) {
        unavailable_.clear();
        ++longDownRevision_;
    }
    keepChecksOf({});
}

std::optional<int> ServerHealth::pingOf(const ServerEntry& server) const
{
    return pingOf(server.serverKey(), server);
}

std::optional<int> ServerHealth::pingOf(const QString& key, const ServerEntry& server) const
{
    const auto position = catalog_.positionOf(key);
    return position ? catalog_.servers().at(*position).ping : server.ping;
}

bool ServerHealth::awaitsCheck(const ServerEntry& server) const
{
    const QString key = server.serverKey();
    return awaitsCheck(key, pingOf(key, server), coreCannotTake(key));
}

bool ServerHealth::awaitsCheck(const QString& key, std::optional<int> ping, bool cannotTake) const
{
    return ping && !cannotTake && !checkResults_.contains(key) && !checkWaiting_.contains(key);
}

void ServerHealth::markFailing(const ServerEntry& server)
{
    const QString identity = server.identity();
    const Time since = failingSince_.value(identity, now());
    failingSince_.insert(identity, since);
    if (now() - since >= kLongDownAfter && !unavailable_.contains(identity)) {
        unavailable_.insert(identity);
        ++longDownRevision_;
    }
}

void ServerHealth::clearFailing(const ServerEntry& server)
{
    failingSince_.remove(server.identity());
    if (unavailable_.remove(server.identity()))
        ++longDownRevision_;
}

}  // namespace kivo
