#include "app/servers/server_health.h"

namespace kivo {
namespace {

constexpr Duration kLongDownAfter = 300s;

}  // namespace

ServerHealth::Subject ServerHealth::subjectOf(const ServerEntry& server) const
{
    QString key = server.serverKey();
    const auto position = catalog_.positionOf(key);
    // The copy may be older than the list, whose entry under the key has the current ping.
    const std::optional<int> ping = position ? catalog_.servers().at(*position).ping : server.ping;
    return {std::move(key), server.identity(), ping};
}

ServerHealth::Subject ServerHealth::subjectAt(qsizetype position) const
{
    return {catalog_.serverKeyAt(position), catalog_.identityAt(position), catalog_.servers().at(position).ping};
}

std::optional<int> ServerHealth::displayedPing(const Subject& server) const
{
    if (!server.ping || checkWaiting_.contains(server.key) || coreCannotTake(server))
        return std::nullopt;
    return checkResults_.value(server.key, *server.ping);
}

bool ServerHealth::isMeasuring(const Subject& server) const
{
    return measuring_.contains(server.identity) ||
           (checkPending_ && awaitsCheck(server.key, server.ping, coreCannotTake(server)));
}

bool ServerHealth::isUnavailable(const Subject& server) const
{
    return lastPingFailed(server) || (server.ping && checkWaiting_.contains(server.key)) || coreCannotTake(server);
}

bool ServerHealth::coreCannotTake(const Subject& server) const
{
    return uncheckable_.contains(server.key) || catalog_.refusedLink(server.key);
}

bool ServerHealth::lastPingFailed(const Subject& server) const
{
    return !server.ping && failingSince_.contains(server.identity);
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

ServerHealth::BestSummary ServerHealth::summarize(const QList<qsizetype>& positions) const
{
    BestSummary summary;
    for (const qsizetype position : positions) {
        const QString& key = catalog_.serverKeyAt(position);
        const std::optional<int> ping = catalog_.servers().at(position).ping;
        const bool cannotTake = uncheckable_.contains(key) || catalog_.refusedLink(key);
        summary.byCheck = summary.byCheck && !awaitsCheck(key, ping, cannotTake);
        const BestSummary one{.checkedBest = rankOf(key, ping, cannotTake, position, true),
                              .pingedBest = rankOf(key, ping, cannotTake, position, false)};
        summary.merge(one);
    }
    return summary;
}

void ServerHealth::BestSummary::merge(const BestSummary& other)
{
    byCheck = byCheck && other.byCheck;
    for (const auto member : {&BestSummary::checkedBest, &BestSummary::pingedBest}) {
        if (other.*member && (!(this->*member) || *(other.*member) < *(this->*member)))
            this->*member = other.*member;
    }
}

std::optional<ServerEntry> ServerHealth::bestOf(const BestSummary& summary) const
{
    const std::optional<Rank>& best = summary.byCheck ? summary.checkedBest : summary.pingedBest;
    return best ? std::optional(catalog_.servers().at(std::get<qsizetype>(*best))) : std::nullopt;
}

bool ServerHealth::ranksByCheck(const ServerList& servers) const
{
    return std::ranges::none_of(servers, [this](const auto& server) { return awaitsCheck(server); });
}

ServerHealth::Rank ServerHealth::rankOf(const ServerEntry& server, qsizetype position, bool byCheck) const
{
    const Subject subject = subjectOf(server);
    return rankOf(subject.key, subject.ping, coreCannotTake(subject), position, byCheck);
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

bool ServerHealth::awaitsCheck(const ServerEntry& server) const
{
    const Subject subject = subjectOf(server);
    return awaitsCheck(subject.key, subject.ping, coreCannotTake(subject));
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
