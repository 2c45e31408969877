/*
 * Fills one group's grid with tiles, the automatic groups first and then the servers, and turns
 * taps and drops into calls on the app's models. refresh() compares the catalog's list number, its
 * template number and the order's revision with those it last saw, rebuilds only what has moved
 * on, then gives the existing tiles their looks. A tile is known by a string key alone: a decimal
 * place for an automatic group, an identity for a server. The key is resolved again at each use,
 * so a menu or a drop that comes after its server has left the list finds nothing.
 */
#include "app/ui/main/servers/server_grid.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/servers/server_menus.h"

#include <charconv>

namespace kivo::ui {
namespace {

/// The places 0, 1, 2… in decimal, as keys without memory of their own: Windows's heap can take microseconds for each
/// block once it holds many, and a block for each of 10,000 groups held the window 20 ms under Wine.
QStringList placeKeys(qsizetype count)
{
    // All the numbers stand end to end in one text. With 12 places it would be "01234567891011",
    // and the starts would end in 10, 12, 14: place 10 is the two characters from 10 up to 12.
    struct Places {
        QString text;
        QList<qsizetype> starts;  ///< Of each place in the text, and its end.
    };
    static const Places* places = nullptr;
    // There is one start more than there are places, so this holds exactly when fewer than `count`
    // places are at hand.
    if (!places || places->starts.size() <= count) {
        // Never freed, as keys into it may outlive any owner; a longer one takes its place, twice as long at least.
        auto* made = new Places;
        // With 16 places held, a call for 20 makes 32 and a call for 100 makes 100.
        const qsizetype length = std::max(count, places ? 2 * (places->starts.size() - 1) : qsizetype(16));
        // Five digits are enough for each place below 100,000. Past that the text may move while
        // it grows, which does no harm, as keys are taken only once it is complete.
        made->text.reserve(length * 5);
        made->starts.reserve(length + 1);
        for (qsizetype place = 0; place < length; ++place) {
            made->starts.append(made->text.size());
            // Without a text for each number: the text grows while thousands of groups come, when the heap is full.
            char digits[24];
            const char* end = std::to_chars(std::begin(digits), std::end(digits), place).ptr;
            made->text.append(QLatin1StringView(digits, end));
        }
        // The closing entry lets the last place be measured like the others, from its start to the
        // next.
        made->starts.append(made->text.size());
        places = made;
    }

    QStringList keys;
    keys.reserve(count);
    for (qsizetype place = 0; place < count; ++place) {
        const qsizetype start = places->starts[place];
        // The key points into the shared text, which therefore must not change once keys exist.
        // The next number follows its last digit directly, with no terminator between.
        keys.append(QString::fromRawData(places->text.constData() + start, places->starts[place + 1] - start));
    }
    return keys;
}

}  // namespace

ServerGrid::ServerGrid(AppController& app, DashboardDragState& drag, Group group)
    : app_(app), dashboard_(drag), group_(group)
{}

void ServerGrid::refresh()
{
    const Servers& model = app_.servers;
    const bool isMain = group_ == Group::main;
    // Comes before any tile is made below, as makeItem() reads the new servers and the faces, and
    // both must belong to the present list.
    markNewServers();

    // A panel may send thousands of groups, which stay as they are until it sends others.
    if (const int templates = model.catalog.templatesNumber();
        isMain && templates != std::exchange(groupsOf_, templates)) {
        releaseAside(std::exchange(groups_, model.choice.autoGroups()));  // Maybe the last of a replaced set.
        leading_ = placeKeys(groups_.size());
        // Labels are kept by place, so without this the new group at place 0 would show the label
        // of the old one.
        groupLabels_.clear();
        // Makes the next block run even if the order's revision is the same, since the leading
        // keys reach the grid only through setItems().
        arranged_.reset();
    }
    // The tiles that exist are all that a refresh touches while the list stays as it is.
    if (const quint64 arranged = model.order.revision(); arranged != arranged_) {
        arranged_ = arranged;
        const QList<qsizetype>& positions = isMain ? model.order.shownPositions() : model.order.hiddenPositions();
        QStringList items;
        items.reserve(positions.size());
        for (const qsizetype position : positions)
            items.append(model.catalog.identityAt(position));
        serverCount_ = items.size();
        setItems(leading_, items);
    }
    setCellSize(cellSizeOf(app_.settings.serverView));
    forEachTile([this](const QString& key, QAbstractButton* tile) {
        // A new list may give the same identity another name, so a tile that stays needs its
        // identifier set again too.
        tile->setObjectName(identifierOf(key));
        static_cast<ServerTile*>(tile)->setLook(lookOf(key));
    });
}

QAbstractButton* ServerGrid::makeItem(const QString& key)
{
    auto* tile = named(new ServerTile(this, lookOf(key), [this, key] { choose(key); }), identifierOf(key));
    if (!groupAt(key)) {
        // The key is captured rather than the server, so the menu gets the entry as the list has
        // it when it opens, and none opens once the server has left.
        tile->setMenuAction([this, key](QPoint position) {
            if (const auto server = serverOf(key))
                spawn(showServerMenu(app_.servers, *server, position));
        });
    }
    // remove() is true only once for each mark, so a tile made a second time for the same key does
    // not pulse again.
    if (newServers_.remove(key))
        new PulseRing(tile, tile->cornerRadius());
    return tile;
}

// A server that was hidden or brought back has left one grid but is still listed, so it is not
// gone.
bool ServerGrid::isGone(const QString& key) const
{
    return !listed_.contains(key);
}

void ServerGrid::onReorder(const QStringList& keys)
{
    const ServerCatalog& catalog = app_.servers.catalog;
    QStringList order;
    order.reserve(keys.size());
    for (const QString& key : keys) {
        // An identity that has left the list since the drag began has no position and is left out
        // of the saved order.
        if (const auto position = catalog.positionOfIdentity(key))
            order.append(catalog.serverKeyAt(*position));
    }
    app_.servers.order.saveManualOrder(kMainGroup, order);
}

void ServerGrid::onDrag(Pointer pointer)
{
    // The second value is true only for a tile of the main group over the hidden one; a hidden
    // tile over its own block does not count.
    dashboard_.setDrag(true, group_ == Group::main && groupUnder(pointer) == Group::hidden);
}

bool ServerGrid::onDrop(const QString& key, Pointer pointer)
{
    // No group under the pointer counts as the tile's own, and false then leaves the drop to the
    // grid as a change of order.
    if (groupUnder(pointer).value_or(group_) == group_)
        return false;
    if (const auto server = serverOf(key))
        app_.servers.order.toggleHidden(*server);
    // Also when the server left the list during the drag: the tile was dropped on another group,
    // so no order is to be saved.
    return true;
}

void ServerGrid::choose(const QString& key)
{
    if (const AutoGroup* group = groupAt(key))
        app_.servers.choice.chooseAutoGroup(*group);
    else if (const auto server = serverOf(key))
        app_.servers.choice.selectServer(server);
}

void ServerGrid::markNewServers()
{
    const ServerCatalog& catalog = app_.servers.catalog;
    const int listNumber = catalog.listNumber();
    if (listNumber == std::exchange(listNumber_, listNumber))
        return;
    // Faces are stored by identity without a list number, so they must go as soon as the number
    // changes.
    faces_.clear();
    const QHash<QString, qsizetype>& listed = catalog.index().identityPositions;
    // Those that have left go first, so that only the earlier marks are looked up.
    newServers_.removeIf([&](const QString& identity) { return !listed.contains(identity); });
    // `listed_` is still the previous list here, so it may be replaced only at the end. While it
    // is empty nothing is marked, or the whole first list would pulse. From A, B to B, C only C is
    // marked.
    if (!listed_.isEmpty() && !reducedMotion()) {
        QStringList added;
        for (const QString& identity : catalog.index().identities) {
            if (!listed_.contains(identity))
                added.append(identity);
        }
        // Gathering the names first lets the set grow once, not again and again while thousands
        // are inserted.
        newServers_.reserve(newServers_.size() + added.size());
        for (const QString& identity : std::as_const(added))
            newServers_.insert(identity);
    }
    releaseAside(std::exchange(listed_, listed));  // Which may be all that is left of the last list.
}

const AutoGroup* ServerGrid::groupAt(const QString& key) const
{
    // A server's key holds its identity, which is never a number.
    bool isNumber = false;
    // Nine digits at most always fit an int; a longer key is not parsed and leaves `isNumber`
    // false.
    const qsizetype place = key.size() <= 9 ? key.toInt(&isNumber) : -1;
    // The pointer leads into `groups_`, so it must not be kept across a refresh(), which may
    // replace them.
    return isNumber && place >= 0 && place < groups_.size() ? &groups_.at(place) : nullptr;
}

// Gives a copy, which stays valid if the list is replaced while a menu is open.
std::optional<ServerEntry> ServerGrid::serverOf(const QString& key) const
{
    const ServerCatalog& catalog = app_.servers.catalog;
    const auto position = catalog.positionOfIdentity(key);
    return position ? std::optional(catalog.servers().at(*position)) : std::nullopt;
}

// `position` must be that of `key` in the present list, as the face is read from one and stored
// under the other. The reference holds only until the next insertion, so callers copy what they
// need at once.
const ServerGrid::Face& ServerGrid::faceOf(const QString& key, qsizetype position) const
{
    if (const auto face = faces_.constFind(key); face != faces_.cend())
        return *face;
    const ServerEntry& server = app_.servers.catalog.servers().at(position);
    const QString label = server.nameWithoutFlag();
    return *faces_.insert(key, {label, server.countryCode().value_or(QString()), "server " + label});
}

QString ServerGrid::identifierOf(const QString& key) const
{
    if (groupAt(key))
        return "auto " + key;
    const auto position = app_.servers.catalog.positionOfIdentity(key);
    return position ? faceOf(key, *position).identifier : "server ";
}

TileLook ServerGrid::lookOf(const QString& key) const
{
    if (const AutoGroup* group = groupAt(key))
        return lookOf(key, *group);
    const auto position = app_.servers.catalog.positionOfIdentity(key);
    return position ? lookAt(key, *position)
                    : TileLook{.form = app_.settings.serverView, .hidden = group_ == Group::hidden};
}

TileLook ServerGrid::lookOf(const QString& key, const AutoGroup& group) const
{
    const ServerChoice& choice = app_.servers.choice;
    const bool active = choice.isActiveAuto(group);
    const auto inUse = active ? app_.connection.currentServer() : std::nullopt;
    const auto candidate = choice.autoCandidate(group);
    // Swaps in the present language and compares the one before it. At the first call that is
    // empty, which differs from any language and clears a map that has nothing for it yet.
    if (std::exchange(labelsIn_, i18n::uiLanguage()) != i18n::uiLanguage())
        groupLabels_.clear();
    auto label = groupLabels_.constFind(key);
    if (label == groupLabels_.cend())
        label = groupLabels_.insert(key, choice.autoGroupLabel(group));
    // While the connection runs through this group the label names the server, as in "Авто ·
    // Berlin"; otherwise it is the group's own.
    return {.form = app_.settings.serverView,
            .label = inUse ? i18n::trArgs("Авто · {server}", {{"server", inUse->nameWithoutFlag()}}) : *label,
            .isAuto = true,
            .ping = candidate ? pingOf(*candidate) : PingState(),
            .selected = active};
}

TileLook ServerGrid::lookAt(const QString& key, qsizetype position) const
{
    const ServerCatalog& catalog = app_.servers.catalog;
    const ServerHealth& health = app_.servers.health;
    const auto& selected = app_.settings.selectedId;
    const Face& face = faceOf(key, position);
    return {.form = app_.settings.serverView,
            .label = face.label,
            .countryCode = face.countryCode,
            .ping = {health.displayedPingAt(position), health.isMeasuringAt(position)},
            .selected = selected && catalog.positionOf(*selected) == position,
            .hidden = group_ == Group::hidden,
            .unavailable = health.isUnavailableAt(position)};
}

PingState ServerGrid::pingOf(const ServerEntry& server) const
{
    return {app_.servers.health.displayedPing(server), app_.servers.health.isMeasuring(server)};
}

std::optional<ServerGrid::Group> ServerGrid::groupUnder(Pointer pointer) const
{
    const auto isOver = [&](const QWidget* widget) { return liesIn(widget, pointer.globalPosition); };
    // Tested before `outside`, so this area takes a tile even while the pointer is still close to
    // the grid.
    if (isOver(dashboard_.hiddenDropArea))
        return Group::hidden;
    if (!pointer.outside)
        return std::nullopt;
    if (isOver(dashboard_.blocks.value("hidden")))
        return Group::hidden;
    // The whole column that holds the "all" block counts as the main group, so a hidden tile need
    // not hit the block itself. The hidden block was tested above and wins if it stands in the
    // same column.
    const bool mainIsLeft = app_.settings.homeBlocks.left.contains("all");
    if (isOver(dashboard_.blocks.value("all")) || isOver(mainIsLeft ? dashboard_.leftColumn : dashboard_.rightColumn))
        return Group::main;
    return std::nullopt;
}

}  // namespace kivo::ui
