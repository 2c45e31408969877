/*
 * Builds one block, a header over a grid with a hint beneath, and decides what of it is visible.
 * refresh() runs on changes of the app's state and sets the parts from the catalog, the settings
 * and the grid's count. A drag comes by another way, the shared drag state's signal, and touches
 * only the hidden block's highlight and hint. The main block keeps its collapsed state in the
 * settings, the hidden one in the view.
 */
#include "app/ui/main/servers/server_list_view.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/servers/block_moves.h"
#include "app/ui/main/servers/group_header.h"
#include "app/ui/main/servers/location_drag_source.h"
#include "app/ui/main/servers/server_grid.h"
#include "app/ui/main/servers/server_menus.h"
#include "app/ui/main/servers/server_refresh.h"

namespace kivo::ui {

// Members are initialised in the order the class declares them, and this relies on it: `blockId_`
// is set before isMain() is asked, and `header_` and `refreshButton_` come before `group_`, for
// which makeHeaderRow() fills them. Declared after it, they would be reset to null.
ServerListView::ServerListView(AppController& app, DashboardDragState& drag, const QString& blockId)
    : app_(app),
      drag_(drag),
      blockId_(blockId),
      grid_(new ServerGrid(app, drag, isMain() ? ServerGrid::Group::main : ServerGrid::Group::hidden)),
      hint_(makeHint()),
      hintPlace_(column(0, {hint_})),
      group_(add(column(0, {makeHeaderRow(), grid_, hintPlace_}))),
      placeholder_(isMain() ? add(serverListPlaceholder(app.servers, app.state)) : nullptr)
{
    setObjectName("block " + blockId);
    // ServerGrid::groupUnder() finds the blocks by these ids, so a grid can tell when a tile is
    // over the other block.
    drag.blocks.insert(blockId, this);
    QObject::connect(&drag, &DashboardDragState::changed, this, &ServerListView::showDrag);
    keepFresh(this, [this] { refresh(); }).onChanged(app.state);
}

void ServerListView::setWide(bool wide)
{
    wide_ = wide;
    setShown(refreshButton_, isFirstServerBlock());
}

QWidget* ServerListView::makeHeaderRow()
{
    header_ = new ServerGroupHeader(isMain() ? "Серверы"_tr : "Скрытые"_tr, [this] { onHeaderTap(); });
    header_->setObjectName("group " + blockId_);
    header_->setMenuAction(
        [this](QPoint position) { spawn(showServerListMenu(app_.settings, app_.servers.order, blockId_, position)); });
    new LocationDragSource(
        header_,
        {.onTap = [this] { onHeaderTap(); },
         .onDragStart = [this](QPoint) { drag_.swapLatch = false; },
         .onDragUpdate = [this](QPoint position) { dragHomeBlock(app_.settings, drag_, blockId_, position); }});

    refreshButton_ = padded({0, 4, 0, 0}, serverRefreshButton(app_.servers, app_.state));
    return row(6, {expanded(header_), refreshButton_});
}

// The main block's hint is a button that expands it, the hidden block's a plain caption that
// invites a drop.
QWidget* ServerListView::makeHint()
{
    if (!isMain())
        return padded({4, 0, 4, 8}, label("Перетащите сюда локацию, которой не пользуетесь"_tr, type::kCaption));

    const Text text = "Разверните, чтобы увидеть серверы"_tr;
    auto* content =
        row(8, {icon(Icon::unfoldMore, 18, color::kAccent), expanded(label(text, type::kLabel.in(color::kAccent)))});
    auto* button = named(tappable(content->pad(12, 9), [this] { toggleCollapsed(); }), "expand servers");
    return padded({0, 2, 0, 6}, button->on(surface::tinted(color::kAccent, 0.12, 0.5, radius::kRow)));
}

void ServerListView::refresh()
{
    const bool hasContent = !app_.servers.catalog.servers().isEmpty();
    const bool collapsed = isCollapsed();
    setShown(group_, hasContent);
    if (placeholder_)
        setShown(placeholder_, !hasContent);

    // Refreshed even while collapsed, and before the lines below, because the header and the hint
    // use its count.
    grid_->refresh();
    header_->setContent(grid_->count(), collapsed);
    setShown(refreshButton_, isFirstServerBlock());
    setShown(grid_, !collapsed);
    // The main hint stands in for the collapsed grid, the hidden one for an expanded grid without
    // tiles.
    setShown(hintPlace_, isMain() ? collapsed : !collapsed && grid_->count() == 0);
}

void ServerListView::showDrag()
{
    if (isMain())
        return;
    header_->setHighlighted(drag_.overHidden());
    // The hint leaves its space behind, or the page and the window would change their height under the pointer.
    hintPlace_->setMinimumHeight(drag_.dragActive() ? hintPlace_->height() : 0);
    // Hidden only after the height above was read. Later signals of the same drag read a place
    // that its minimum holds open, so it does not shrink.
    setShown(hint_, !drag_.dragActive());
}

bool ServerListView::isFirstServerBlock() const
{
    const auto& [left, right] = app_.settings.homeBlocks;
    // With two columns the right one is read first. For "all" on the left and "hidden" on the
    // right, the button is in "all" when narrow and in "hidden" when wide.
    const QStringList readingOrder = wide_ ? right + left : left + right;
    return readingOrder.indexOf(blockId_) < readingOrder.indexOf(isMain() ? "hidden" : "all");
}

bool ServerListView::isCollapsed() const
{
    return isMain() ? app_.settings.collapsedGroups.contains(kMainGroup) : !hiddenExpanded_;
}

void ServerListView::toggleCollapsed()
{
    if (!isMain()) {
        hiddenExpanded_ = !hiddenExpanded_;
        return refresh();
    }
    QSet<QString> collapsed = app_.settings.collapsedGroups;
    // remove() is false if the group was not there, and then it is inserted: one call flips the
    // state either way.
    if (!collapsed.remove(kMainGroup))
        collapsed.insert(kMainGroup);
    app_.settings.set(&Settings::collapsedGroups, collapsed);
}

void ServerListView::onHeaderTap()
{
    toggleCollapsed();
    // Asked after the toggle, so only expanding scrolls.
    if (wide_ && !isCollapsed())
        revealTimer_.startOnce(16ms, [this] { revealTiles(); });  // Once they are laid out.
}

void ServerListView::revealTiles()
{
    constexpr int kRoomAbove = 48;
    constexpr int kRoomBelow = 8;
    ScrollArea* area = ScrollArea::around(this);
    if (!area || !grid_->isVisible())
        return;
    const int top = grid_->mapTo(area->content(), QPoint()).y();
    // The smaller of two offsets: the one that fits the grid's bottom and the one that leaves room
    // above its top. In an area 600 high, a grid at 500 that is 300 high gives min(208, 452) =
    // 208; one 1000 high gives min(908, 452) = 452, so its first tiles stay in view.
    const int target = std::min(top + grid_->height() + kRoomBelow - area->height(), top - kRoomAbove);
    // Scrolls down only; a page already further down stays where it is.
    if (target > area->offset())
        area->scrollTo(target, 260ms);
}

}  // namespace kivo::ui
