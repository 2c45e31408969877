#pragma once

#include "app/core/app_state.h"
#include "app/servers/server_catalog.h"

namespace kivo {

/// What the pings and the check through the servers have found out. Every question about one server is answered in
/// constant time, and from the catalog's ping rather than the given copy's.
class ServerHealth {
public:
    ServerHealth(AppState& state, const ServerCatalog& catalog) : state_(state), catalog_(catalog) {}

    /// The time of a request through the server, else its ping; none when it fails either.
    std::optional<int> displayedPing(const ServerEntry& server) const;
    /// Being pinged, or waiting for its first result of a pending check.
    bool isMeasuring(const ServerEntry& server) const;
    /// The core cannot take it, its last ping failed, or it answers pings and carries no request.
    bool isUnavailable(const ServerEntry& server) const;
    /// Its link holds a value that the core refuses, or the core refused it in the check.
    bool coreCannotTake(const ServerEntry& server) const;
    bool lastPingFailed(const ServerEntry& server) const;
    bool isBeingPinged(const ServerEntry& server) const
    {
        return !measuring_.isEmpty() && measuring_.contains(server.identity());
    }
    /// Has been failing for five minutes or more.
    bool isLongDown(const ServerEntry& server) const { return isLongDown(server.identity()); }
    bool isLongDown(const QString& identity) const
    {
        return !unavailable_.isEmpty() && unavailable_.contains(identity);
    }
    /// Changes whenever a server becomes long down or stops being so.
    quint64 longDownRevision() const { return longDownRevision_; }
    /// Changes whenever what the check has said about a server changes.
    quint64 checkRevision() const { return checkRevision_; }

    /// The servers that answer, fastest first; then those that carry no request; then the silent ones; then those
    /// that the core cannot take, which would fail whatever the network.
    ServerList bestFirst(const ServerList& servers) const;
    /// The first of `bestFirst` for the catalog's servers at these positions, in rising order; none for no position.
    /// Found without sorting or copying them.
    std::optional<ServerEntry> bestAt(const QList<qsizetype>& positions) const;

    void setMeasuring(const ServerEntry& server, bool measuring);
    void recordPing(const ServerEntry& server, std::optional<int> ping);

    /// A check has been asked for and has not ended.
    bool checkPending() const { return checkPending_; }
    void setCheckPending(bool pending) { checkPending_ = pending; }
    void recordCheckPassed(const ServerEntry& server, int milliseconds);
    void recordCheckFailed(const ServerEntry& server);
    /// Takes back whatever the check has said about the server.
    void forgetCheck(const ServerEntry& server);
    /// The check could not go through the server, as the core could not take it: it ranks last, and holds back no
    /// ordering by check.
    void recordUncheckable(const ServerEntry& server);
    void keepChecksOf(const ServerList& servers);
    void resetServerCheck();
    void clear();

private:
    enum class Tier { working, carriesNothing, silent, refused };
    using Rank = std::tuple<Tier, int, qsizetype>;

    /// A ping and the time of a request cannot be compared, so requests count only once every server has had its own.
    bool ranksByCheck(const ServerList& servers) const;
    Rank rankOf(const ServerEntry& server, qsizetype position, bool byCheck) const;
    Rank rankOf(const QString& key, std::optional<int> ping, bool cannotTake, qsizetype position, bool byCheck) const;
    bool awaitsCheck(const QString& key, std::optional<int> ping, bool cannotTake) const;
    std::optional<int> pingOf(const ServerEntry& server) const;
    /// The catalog's ping of the server of that key, else the copy's.
    std::optional<int> pingOf(const QString& key, const ServerEntry& server) const;
    bool coreCannotTake(const QString& key) const;
    /// It has failed a ping or the check since it last answered.
    bool hasFailed(const ServerEntry& server) const;
    bool awaitsCheck(const ServerEntry& server) const;
    void markFailing(const ServerEntry& server);
    void clearFailing(const ServerEntry& server);

    AppState& state_;
    const ServerCatalog& catalog_;

    // By identity.
    QSet<QString> measuring_;
    QHash<QString, Time> failingSince_;
    QSet<QString> unavailable_;
    quint64 longDownRevision_ = 0;
    quint64 checkRevision_ = 0;

    // By server key.
    QHash<QString, int> checkResults_;
    QSet<QString> checkWaiting_;
    QSet<QString> uncheckable_;
    bool checkPending_ = false;
};

}  // namespace kivo
