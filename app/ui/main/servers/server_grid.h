#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/main/servers/dashboard_drag_state.h"
#include "app/ui/main/servers/reorder_grid.h"
#include "app/ui/main/servers/server_tile.h"

namespace kivo::ui {

/// The tiles of one group and what they do: select, open a menu, and reorder, hide or come back by a drag.
/// A tile's identifier is "server " and its name without the flag, or "auto " and its place from 0.
class ServerGrid : public ReorderGrid {
public:
    enum class Group { main, hidden };

    ServerGrid(AppController& app, DashboardDragState& drag, Group group);

    /// Takes the servers and their state anew. The layout is left alone unless the list has changed.
    void refresh();
    qsizetype count() const { return groups_.size() + serverCount_; }

private:
    QAbstractButton* makeItem(const QString& key) override;
    bool isGone(const QString& key) const override;
    bool reorders() const override { return group_ == Group::main; }
    void onReorder(const QStringList& keys) override;
    void onDrag(Pointer pointer) override;
    bool onDrop(const QString& key, Pointer pointer) override;
    void onDragFinished() override { dashboard_.setDrag(false); }

    /// What a server's tile shows that only a new list can change, made once per list for the tiles that are made.
    struct Face {
        QString label;
        QString countryCode;
        QString identifier;
    };

    void choose(const QString& key);
    void markNewServers();
    /// The group of a tile, or null for a server's.
    const AutoGroup* groupAt(const QString& key) const;
    /// The server of a tile as the list has it now: none once it has left the list.
    std::optional<ServerEntry> serverOf(const QString& key) const;
    const Face& faceOf(const QString& key, qsizetype position) const;
    QString identifierOf(const QString& key) const;
    TileLook lookOf(const QString& key) const;
    TileLook lookOf(const QString& key, const AutoGroup& group) const;
    /// The server at that position of the catalog's list: a tile asks at every change, so nothing is made anew.
    TileLook lookAt(const QString& key, qsizetype position) const;
    PingState pingOf(const ServerEntry& server) const;
    /// The group that a location released there would go to.
    std::optional<Group> groupUnder(Pointer pointer) const;

    AppController& app_;
    DashboardDragState& dashboard_;
    Group group_;
    std::optional<int> groupsOf_;  ///< The catalog's set of templates that `groups_` come from.
    QList<AutoGroup> groups_;
    qsizetype serverCount_ = 0;
    // A server's tile is known by its identity, as are the two sets.
    QHash<QString, qsizetype> listed_;
    int listNumber_ = -1;
    std::optional<quint64> arranged_;
    QStringList leading_;
    QSet<QString> newServers_;
    mutable QHash<QString, Face> faces_;           ///< By identity, for the list `listNumber_`.
    mutable QHash<QString, QString> groupLabels_;  ///< By key, for `groups_` in the language `labelsIn_`.
    mutable std::optional<i18n::Language> labelsIn_;
};

}  // namespace kivo::ui
