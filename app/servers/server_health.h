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
    std::optional<int> displayedPing(const ServerEntry& server) const { return displayedPing(subjectOf(server)); }
    /// Being pinged, or waiting for its first result of a pending check.
    bool isMeasuring(const ServerEntry& server) const { return isMeasuring(subjectOf(server)); }
    /// The core cannot take it, its last ping failed, or it answers pings and carries no request.
    bool isUnavailable(const ServerEntry& server) const { return isUnavailable(subjectOf(server)); }
    /// Its link holds a value that the core refuses, or the core refused it in the check.
    bool coreCannotTake(const ServerEntry& server) const { return coreCannotTake(subjectOf(server)); }
    bool lastPingFailed(const ServerEntry& server) const { return lastPingFailed(subjectOf(server)); }
    /// The same for the server at that position of the catalog's list, asked without making its keys again: for a
    /// view that asks about many servers at every change.
    std::optional<int> displayedPingAt(qsizetype position) const { return displayedPing(subjectAt(position)); }
    bool isMeasuringAt(qsizetype position) const { return isMeasuring(subjectAt(position)); }
    bool isUnavailableAt(qsizetype position) const { return isUnavailable(subjectAt(position)); }
    bool isBeingPinged(const ServerEntry& server) const { return measuring_.contains(server.identity()); }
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

    enum class Tier { working, carriesNothing, silent, refused };
    using Rank = std::tuple<Tier, int, qsizetype>;
    /// What the first of `bestFirst` for the catalog's servers at some positions is found from, without sorting or
    /// copying them. Summaries of lists that share no position merge into that of their union: the best of many
    /// unions of the same lists is found without going through each list again.
    struct BestSummary {
        bool byCheck = true;              ///< No position awaits a check.
        std::optional<Rank> checkedBest;  ///< Ranked by the check's times.
        std::optional<Rank> pingedBest;   ///< Ranked by the pings.

        bool empty() const { return !pingedBest; }
        void merge(const BestSummary& other);
    };
    BestSummary summarize(const QList<qsizetype>& positions) const;
    /// None for a summary of no position.
    std::optional<ServerEntry> bestOf(const BestSummary& summary) const;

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
    /// What the answers about one server are found from: its keys, made once, and its current ping.
    struct Subject {
        QString key;
        QString identity;
        std::optional<int> ping;
    };
    Subject subjectOf(const ServerEntry& server) const;
    /// Shares the catalog's keys.
    Subject subjectAt(qsizetype position) const;
    std::optional<int> displayedPing(const Subject& server) const;
    bool isMeasuring(const Subject& server) const;
    bool isUnavailable(const Subject& server) const;
    bool coreCannotTake(const Subject& server) const;
    bool lastPingFailed(const Subject& server) const;

    /// A ping and the time of a request cannot be compared, so requests count only once every server has had its own.
    bool ranksByCheck(const ServerList& servers) const;
    Rank rankOf(const ServerEntry& server, qsizetype position, bool byCheck) const;
    Rank rankOf(const QString& key, std::optional<int> ping, bool cannotTake, qsizetype position, bool byCheck) const;
    bool awaitsCheck(const QString& key, std::optional<int> ping, bool cannotTake) const;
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
