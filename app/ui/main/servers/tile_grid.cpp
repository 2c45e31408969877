/*
 * Keeps the map of tiles in step with the list of keys, the scroll position and the width. Changes
 * of keys, cell size or placement end in `placeTiles`, which makes the tiles that live cells lack,
 * moves the others and discards the rest. It does nothing while the grid is hidden, so a key may
 * well have no tile. The tab stop and a lifted key stay live even out of view.
 */
#include "app/ui/main/servers/tile_grid.h"

#include "app/ui/kit/kit.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace kivo::ui {
namespace {

/// A list of the usual length exists as a whole, which is what a screen reader can browse.
constexpr int kFewestLiveCells = 40;

QRect between(const QRect& from, const QRect& to, double share)
{
    return {from.topLeft() + (to.topLeft() - from.topLeft()) * share, from.size() + (to.size() - from.size()) * share};
}

// A step may overshoot, since the caller clamps the sum: with 10 keys in 3 columns, Down from
// index 8 asks for 11 and gets 9, and Up from 1 asks for -2 and gets 0.
std::optional<int> stepOf(int key, int columns, int count)
{
    const QMap<int, int> steps{{Qt::Key_Left, -1},      {Qt::Key_Right, 1},     {Qt::Key_Up, -columns},
                               {Qt::Key_Down, columns}, {Qt::Key_Home, -count}, {Qt::Key_End, count}};
    return steps.contains(key) ? std::optional(steps[key]) : std::nullopt;
}

}  // namespace

TileGrid::Slot::Slot(TileGrid* grid, QAbstractButton* tile, const QRect& cell)
    : tile(tile), progress(grid, 200ms, curve::kEaseOutCubic)
{
    // The callback holds the slot's address, so a slot must stay where it was built, as the map's
    // nodes do.
    progress.onFrame = [this] { this->tile->setGeometry(between(from, to, progress.value())); };
    jumpTo(cell);
}

void TileGrid::Slot::jumpTo(const QRect& cell)
{
    to = cell;
    progress.jumpTo(1);
}

void TileGrid::Slot::slideTo(const QRect& cell)
{
    // A pass that confirms the same target must not restart a slide under way. A new target starts
    // from where the tile is now, even halfway to the old one.
    if (cell == to)
        return;
    from = tile->geometry();
    to = cell;
    progress.jumpTo(0);
    progress.animateTo(1);
}

TileGrid::TileGrid()
{
    onPlacementChanged(this, this, [this] { placeTiles(); });
}

void TileGrid::setCellSize(CellSize size)
{
    if (std::exchange(cellSize_, size) == size)
        return;
    updateGeometry();
    placeTiles();
}

QAbstractButton* TileGrid::tileOf(const QString& key) const
{
    const auto slot = slots_.find(key);
    return slot == slots_.end() ? nullptr : slot->second.tile;
}

void TileGrid::forEachTile(const std::function<void(const QString&, QAbstractButton*)>& visit) const
{
    for (const auto& [key, slot] : slots_)
        visit(key, slot.tile);
}

QSize TileGrid::sizeHint() const
{
    return {cellSize_.width.value_or(0), heightForWidth(width())};
}

int TileGrid::heightForWidth(int width) const
{
    return GridLayout(cellSize_, width).heightOf(int(cells_.size()));
}

void TileGrid::setKeys(const QStringList& keys)
{
    if (keys == keys_)
        return;
    const QStringList before = std::exchange(keys_, keys);
    gaps_.removeIf([&](const auto& gap) { return keys.contains(gap.key()); });
    // The stop passes to the key that now has its old index, or else to the last one: when b
    // leaves a, b, c, it goes to c. An empty list gives an empty key.
    if (!keys.contains(tabStop_))
        setTabStop(
            keys.value(std::clamp(before.indexOf(tabStop_), qsizetype(0), std::max(keys.size() - 1, qsizetype(0)))));

    // Leaving tiles outlive their slots until the cells are rearranged, because that pass may
    // first have to make the heir that takes the focus. `dissolve` also needs the old `cells_`, to
    // note where the gap goes.
    QList<QAbstractButton*> leaving;
    std::erase_if(slots_, [&](const auto& slot) {
        if (keys.contains(slot.first))
            return false;
        if (isGone(slot.first))
            dissolve(slot.first);
        leaving.append(slot.second.tile);
        return true;
    });
    arrangeCells();
    for (QAbstractButton* tile : leaving) {
        if (QAbstractButton* heir = tileOf(tabStop_); heir && tile->hasFocus())
            heir->setFocus();
        discard(tile);
    }
}

void TileGrid::lift(const QString& key)
{
    lifted_ = key;
    slots_.at(key).jumpTo({});  // A hidden tile would lose the mouse.
}

void TileGrid::putDown(QPoint corner)
{
    if (const auto slot = slots_.find(std::exchange(lifted_, {})); slot != slots_.end()) {
        // This comes before the placement because `slideTo` starts from the tile's current
        // geometry.
        slot->second.tile->setGeometry({corner, gridLayout().cell(0).size()});
        placeTiles();
    }
}

void TileGrid::keyPressEvent(QKeyEvent* event)
{
    const int count = int(keys_.size());
    const auto step = stepOf(event->key(), gridLayout().columns(), count);
    if (!step || count == 0)
        return event->ignore();

    setKeyboardInUse(true);
    setTabStop(keys_[std::clamp(int(keys_.indexOf(tabStop_)) + *step, 0, count - 1)]);
    placeTiles();
    QAbstractButton* tile = tileOf(tabStop_);
    tile->setFocus();
    if (ScrollArea* area = ScrollArea::around(this))
        area->reveal(tile, 160ms);
}

void TileGrid::dissolve(const QString& key)
{
    QAbstractButton* tile = tileOf(key);
    if (reducedMotion() || !isOnScreen(tile) || tile->visibleRegion().isEmpty())
        return;
    QWidget* canvas = canvasAround(this);
    gaps_.insert(key, int(cells_.indexOf(key)));
    // The snapshot is handed to the canvas, so the callback must allow for a grid that is already
    // gone. `remove` finds nothing if the key came back meanwhile, as `setKeys` has then dropped
    // its gap.
    new ImageSnapshot(canvas, tile->mapTo(canvas, QPoint()), snapshot(tile), [grid = QPointer(this), key] {
        if (grid && grid->gaps_.remove(key))
            grid->arrangeCells();
    });
}

void TileGrid::arrangeCells()
{
    const qsizetype before = std::exchange(cells_, keys_).size();
    QList<int> gaps = gaps_.values();
    std::ranges::sort(gaps);
    // Ascending order keeps the noted indices true: when b and d leave a, b, c, d, gaps 1 and 3
    // turn a, c into a, empty, c and then a, empty, c, empty.
    for (const int gap : gaps)
        cells_.insert(std::min<qsizetype>(gap, cells_.size()), QString());
    if (cells_.size() != before)
        updateGeometry();
    placeTiles();
}

void TileGrid::placeTiles()
{
    // Showing a tile's glow makes Qt lay the page out at once, which may resize the grid and come back here.
    placementDue_ = true;
    if (placing_ || !isVisible())
        return;
    const QScopedValueRollback busy(placing_, true);
    // A nested call only sets the flag, and the loop then makes another pass, so `slots_` is not
    // changed in the middle of one. Tiles slide if the width is the same as in the last pass, and
    // jump after a resize.
    while (std::exchange(placementDue_, false))
        fillLiveCells(std::exchange(placedWidth_, width()) == width());
}

void TileGrid::fillLiveCells(bool sliding)
{
    const GridLayout layout = gridLayout();
    QSet<QString> live{lifted_};
    for (const int index : liveCells()) {
        const QString& key = cells_.at(index);
        if (key.isEmpty() || key == lifted_)
            continue;
        live.insert(key);
        const auto slot = slots_.find(key);
        if (slot == slots_.end()) {
            QAbstractButton* tile = makeTile(key);
            tile->setFocusPolicy(key == tabStop_ ? Qt::TabFocus : Qt::NoFocus);
            slots_.try_emplace(key, this, tile, layout.cell(index));
            tile->show();
        } else if (sliding) {
            slot->second.slideTo(layout.cell(index));
        } else {
            slot->second.jumpTo(layout.cell(index));
        }
    }
    std::erase_if(slots_, [&](const auto& slot) {
        if (live.contains(slot.first))
            return false;
        discard(slot.second.tile);
        return true;
    });
}

QList<int> TileGrid::liveCells() const
{
    const ScrollArea* area = ScrollArea::around(this);
    const QWidget* viewport = area ? area : window();
    const QRect view(mapFrom(viewport, QPoint()), viewport->size());
    const GridLayout layout = gridLayout();
    const int count = int(cells_.size());
    // With 200 cells and 60 to 89 in view, 60 to 99 are live; with 180 to 199 in view, 160 to 199
    // are.
    const int first = std::max(0, std::min(layout.indexAt({0, view.top()}), count - kFewestLiveCells));
    const int end = std::min(count, std::max(layout.indexAt({width(), view.bottom()}) + 1, first + kFewestLiveCells));

    QList<int> live;
    for (int index = first; index < end; ++index)
        live.append(index);
    // Without a tile for the stop, Tab could not enter a grid that is scrolled away from it.
    if (const int tabStop = int(cells_.indexOf(tabStop_)); tabStop >= 0 && !live.contains(tabStop))
        live.append(tabStop);
    return live;
}

void TileGrid::setTabStop(const QString& key)
{
    if (QAbstractButton* before = tileOf(std::exchange(tabStop_, key)))
        before->setFocusPolicy(Qt::NoFocus);
    if (QAbstractButton* tile = tileOf(key))
        tile->setFocusPolicy(Qt::TabFocus);
}

}  // namespace kivo::ui
