#pragma once

#include "app/servers/server_order.h"
#include "app/servers/tunnel.h"

namespace kivo {

/// Which server a connect takes: the one that the user chose, or the best of an auto group.
class ServerChoice {
public:
    ServerChoice(Context context, const ServerCatalog& catalog, const ServerHealth& health, const ServerOrder& order);

    /// The connection that follows the choice. It is made after this object, which it uses.
    void attach(Tunnel& tunnel) { tunnel_ = &tunnel; }

    /// None in the automatic choice, which also applies while the chosen server is not in the list.
    std::optional<ServerEntry> selectedServer() const;
    bool isAutoChoice() const { return !selectedServer(); }
    /// None chooses automatically. A live connection moves along.
    void selectServer(const std::optional<ServerEntry>& server);

    /// Never empty: without groups from the panel there is one unnamed group of all servers.
    QList<AutoGroup> autoGroups() const;
    AutoGroup currentAutoGroup() const;
    /// `currentAutoGroup`, unless a fixed server is chosen.
    std::optional<AutoGroup> activeAutoGroup() const;
    bool isActiveAuto(const AutoGroup& group) const;
    QString autoGroupLabel(const AutoGroup& group) const;
    void chooseAutoGroup(const AutoGroup& group);

    /// Best first, the group's fallback server last. Sorts the list: ask once per group, not once per server, and ask
    /// `autoPick` or `autoCandidate` for the first alone.
    ServerList autoCandidates(const AutoGroup& group) const;
    ServerList autoCandidates() const { return autoCandidates(currentAutoGroup()); }
    /// The first of `autoCandidates(group)`, found without sorting them.
    std::optional<ServerEntry> bestCandidate(const AutoGroup& group) const;
    std::optional<ServerEntry> autoPick() const;
    /// The server that a group's entry stands for: the one in use while the group is active, else its best.
    std::optional<ServerEntry> autoCandidate(const AutoGroup& group) const;

    std::optional<ServerEntry> spareServerFor(const ServerEntry& server) const;

private:
    VpnStatus status() const { return tunnel_ ? tunnel_->status() : VpnStatus::disconnected; }
    std::optional<ServerEntry> currentServer() const { return tunnel_ ? tunnel_->currentServer() : std::nullopt; }
    bool isDefault(const AutoGroup& group) const;
    QList<qsizetype> poolOf(const AutoGroup& group) const;
    /// The pool of a group without members: the positions of the servers not hidden, or of all when all are hidden.
    QList<qsizetype> wholePool() const;
    /// The positions of the servers at the endpoint that a group takes.
    QList<qsizetype> poolAt(const QString& endpoint, bool allHidden) const;
    /// What the best of `poolOf(group)` is found from, made of the summaries of the group's endpoints.
    ServerHealth::BestSummary summaryOf(const AutoGroup& group) const;
    const ServerHealth::BestSummary& endpointSummary(const QString& endpoint, bool allHidden) const;

    /// A group's best candidate, with what it was found from.
    struct Best {
        std::tuple<quint64, quint64, quint64, QStringList, std::optional<QString>> from;
        std::optional<ServerEntry> server;
    };

    Context context_;
    const ServerCatalog& catalog_;
    const ServerHealth& health_;
    const ServerOrder& order_;
    Tunnel* tunnel_ = nullptr;
    mutable QHash<QString, Best> best_;  ///< By group name: every screen asks for it at every change.
    /// What the best of each endpoint's pool, or of the whole pool, is found from. Groups share endpoints,
    /// and an endpoint may have thousands of servers: each group's best is found from these in the time of its
    /// members, not of their servers.
    struct Summaries {
        std::tuple<quint64, quint64, quint64> from;
        QHash<QString, ServerHealth::BestSummary> byEndpoint;
        std::optional<ServerHealth::BestSummary> wholePool;
    };
    mutable Summaries summaries_;
    /// Where the current group stands among the groups, and what it was found from.
    struct Current {
        int templates = 0;
        std::optional<QString> name;
        qsizetype position = 0;
    };
    mutable std::optional<Current> current_;
};

}  // namespace kivo
