#include "app/ui/main/servers/server_grid.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/servers/server_menus.h"

namespace kivo::ui {

ServerGrid::ServerGrid(AppController& app, DashboardDragState& drag, Group group)
    : app_(app), dashboard_(drag), group_(group)
{}

void ServerGrid::refresh()
{
    const Servers& model = app_.servers;
    const bool isMain = group_ == Group::main;
    markNewServers();

    QStringList leading;
    autoGroups_.clear();
    for (const AutoGroup& group : isMain ? model.choice.autoGroups() : QList<AutoGroup>())
        autoGroups_.insert(leading.emplace_back(QString::number(leading.size())), group);
    // The tiles that exist are all that a refresh touches while the list stays as it is.
    if (const quint64 arranged = model.order.revision(); arranged != arranged_ || leading != leading_) {
        arranged_ = arranged;
        leading_ = leading;
        const QList<qsizetype>& positions = isMain ? model.order.shownPositions() : model.order.hiddenPositions();
        QStringList items;
        items.reserve(positions.size());
        for (const qsizetype position : positions)
            items.append(model.catalog.identityAt(position));
        serverCount_ = items.size();
        setItems(leading, items);
    }
    setCellSize(cellSizeOf(app_.settings.serverView));
    forEachTile([this](const QString& key, QAbstractButton* tile) {
        tile->setObjectName(identifierOf(key));
        static_cast<ServerTile*>(tile)->setLook(lookOf(key));
    });
}

QAbstractButton* ServerGrid::makeItem(const QString& key)
{
    auto* tile = named(new ServerTile(this, lookOf(key), [this, key] { choose(key); }), identifierOf(key));
    if (!autoGroups_.contains(key)) {
        tile->setMenuAction([this, key](QPoint position) {
            if (const auto server = serverOf(key))
                spawn(showServerMenu(app_.servers, *server, position));
        });
    }
    if (newServers_.remove(key))
        new PulseRing(tile, tile->cornerRadius());
    return tile;
}

bool ServerGrid::isGone(const QString& key) const
{
    return !listed_.contains(key);
}

void ServerGrid::onReorder(const QStringList& keys)
{
    ServerList servers;
    for (const QString& key : keys) {
        if (const auto server = serverOf(key))
            servers.append(*server);
    }
    app_.servers.order.saveManualOrder(kMainGroup, servers);
}

void ServerGrid::onDrag(Pointer pointer)
{
    dashboard_.setDrag(true, group_ == Group::main && groupUnder(pointer) == Group::hidden);
}

bool ServerGrid::onDrop(const QString& key, Pointer pointer)
{
    if (groupUnder(pointer).value_or(group_) == group_)
        return false;
    if (const auto server = serverOf(key))
        app_.servers.order.toggleHidden(*server);
    return true;
}

void ServerGrid::choose(const QString& key)
{
    if (autoGroups_.contains(key))
        app_.servers.choice.chooseAutoGroup(autoGroups_.value(key));
    else if (const auto server = serverOf(key))
        app_.servers.choice.selectServer(server);
}

void ServerGrid::markNewServers()
{
    const ServerCatalog& catalog = app_.servers.catalog;
    const int listNumber = catalog.listNumber();
    if (listNumber == std::exchange(listNumber_, listNumber))
        return;
    const QHash<QString, qsizetype>& listed = catalog.index().identityPositions;
    // Those that have left go first, so that only the earlier marks are looked up.
    newServers_.removeIf([&](const QString& identity) { return !listed.contains(identity); });
    if (!listed_.isEmpty() && !reducedMotion()) {
        QStringList added;
        for (const QString& identity : catalog.index().identities) {
            if (!listed_.contains(identity))
                added.append(identity);
        }
        newServers_.reserve(newServers_.size() + added.size());
        for (const QString& identity : std::as_const(added))
            newServers_.insert(identity);
    }
    listed_ = listed;
}

std::optional<ServerEntry> ServerGrid::serverOf(const QString& key) const
{
    const ServerCatalog& catalog = app_.servers.catalog;
    const auto position = catalog.positionOfIdentity(key);
    return position ? std::optional(catalog.servers().at(*position)) : std::nullopt;
}

QString ServerGrid::identifierOf(const QString& key) const
{
    return autoGroups_.contains(key) ? "auto " + key
                                     : "server " + serverOf(key).value_or(ServerEntry()).nameWithoutFlag();
}

TileLook ServerGrid::lookOf(const QString& key) const
{
    return autoGroups_.contains(key) ? lookOf(autoGroups_.value(key)) : lookOf(serverOf(key).value_or(ServerEntry()));
}

TileLook ServerGrid::lookOf(const AutoGroup& group) const
{
    const ServerChoice& choice = app_.servers.choice;
    const bool active = choice.isActiveAuto(group);
    const auto inUse = active ? app_.connection.currentServer() : std::nullopt;
    const auto candidate = choice.autoCandidate(group);
    return {.form = app_.settings.serverView,
            .label = inUse ? i18n::trArgs("Авто · {server}", {{"server", inUse->nameWithoutFlag()}})
                           : choice.autoGroupLabel(group),
            .isAuto = true,
            .ping = candidate ? pingOf(*candidate) : PingState(),
            .selected = active};
}

TileLook ServerGrid::lookOf(const ServerEntry& server) const
{
    const auto selected = app_.servers.choice.selectedServer();
    return {.form = app_.settings.serverView,
            .label = server.nameWithoutFlag(),
            .countryCode = server.countryCode().value_or(QString()),
            .ping = pingOf(server),
            .selected = selected && selected->identity() == server.identity(),
            .hidden = group_ == Group::hidden,
            .unavailable = app_.servers.health.isUnavailable(server)};
}

PingState ServerGrid::pingOf(const ServerEntry& server) const
{
    return {app_.servers.health.displayedPing(server), app_.servers.health.isMeasuring(server)};
}

std::optional<ServerGrid::Group> ServerGrid::groupUnder(Pointer pointer) const
{
    const auto isOver = [&](const QWidget* widget) { return liesIn(widget, pointer.globalPosition); };
    if (isOver(dashboard_.hiddenDropArea))
        return Group::hidden;
    if (!pointer.outside)
        return std::nullopt;
    if (isOver(dashboard_.blocks.value("hidden")))
        return Group::hidden;
    const bool mainIsLeft = app_.settings.homeBlocks.left.contains("all");
    if (isOver(dashboard_.blocks.value("all")) || isOver(mainIsLeft ? dashboard_.leftColumn : dashboard_.rightColumn))
        return Group::main;
    return std::nullopt;
}

}  // namespace kivo::ui
