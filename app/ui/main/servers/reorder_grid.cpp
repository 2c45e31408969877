/*
 * Lets the user reorder tiles by dragging them. A drag lifts a copy of the tile; pointer moves and
 * scrolling then run followPointer, which shifts the key within the shown order and places the
 * copy. A drop commits that order unless onDrop takes the tile, and a cancel restores the former
 * one. order_ is what is shown, items_ what a finished drag returns to; the leading tiles come
 * before them and can't be dragged.
 */
#include "app/ui/main/servers/reorder_grid.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/servers/location_drag_source.h"

#include <algorithm>

namespace kivo::ui {

/// A tile held above everything in the window.
class ReorderGrid::LiftedCopy : public QWidget {
public:
    explicit LiftedCopy(QWidget* tile) : QWidget(tile->window())
    {
        constexpr double kScale = 1.06;
        constexpr QMargins kShadowRoom(28, 28, 28, 36);
        const QSize lifted = tile->size() * kScale;
        const QRect body({kShadowRoom.left(), kShadowRoom.top()}, lifted);
        // The shadow room plus half the growth: subtracting it in placeAt keeps the enlarged
        // picture centred on where the tile itself would be.
        tileOffset_ = body.center() - tile->rect().center();
        resize(lifted.grownBy(kShadowRoom));

        picture_ = clearPicture(size(), devicePixelRatioF());
        Painter painter(&picture_);
        painter.drawGlow(body, radius::kTile, {alpha(color::kBlack, 0.45), 18, 0, {0, 8}});
        painter.fillRounded(body, radius::kTile, color::kRaised);  // The tile itself is translucent.
        painter.drawPixmap(body, snapshot(tile));

        setObjectName("lifted tile");
        // The copy lies under the pointer, so it must let mouse events through to what is below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        show();
    }

    void placeAt(QPoint globalCorner) { move(parentWidget()->mapFromGlobal(globalCorner) - tileOffset_); }

private:
    void paintEvent(QPaintEvent*) override { Painter(this).drawUnscaled({}, picture_); }

    QPixmap picture_;
    QPoint tileOffset_;
};

ReorderGrid::ReorderGrid()
{
    onPlacementChanged(this, this, [this] {
        if (drag_)
            followPointer();  // The list has scrolled under it.
    });
}

ReorderGrid::~ReorderGrid()
{
    // The copy is a child of the window, not of the grid, so it would outlive the grid.
    if (copy_)
        copy_->deleteLater();
}

void ReorderGrid::setItems(const QStringList& leading, const QStringList& items)
{
    leading_ = leading;
    items_ = items;
    // items_ must already be the new list here, since endDrag falls back to it.
    if (drag_ && !items.contains(drag_->key))
        endDrag();

    if (drag_) {
        // Keeps the order reached by the drag: with [b, a, c] shown and [a, b, d] given, the
        // result is [b, a, d]. Removed keys and repeats go, and new keys come last.
        QSet<QString> unplaced(items.begin(), items.end());
        order_ += items;
        order_.removeIf([&](const QString& key) { return !unplaced.remove(key); });
    } else {
        order_ = items;
    }
    setKeys(leading_ + order_);
}

QAbstractButton* ReorderGrid::makeTile(const QString& key)
{
    QAbstractButton* tile = makeItem(key);
    if (leading_.contains(key))
        return tile;

    const auto moveTo = [this, key](QPoint pointer) {
        if (!isDragged(key))
            return;
        drag_->pointer = pointer;
        followPointer();
    };
    // The drag may be over before its source reports the end, for example when setItems dropped
    // the key, so each step first checks that it still runs.
    const auto whileDragged = [this, key](void (ReorderGrid::*step)()) {
        return [this, key, step] {
            if (isDragged(key))
                (this->*step)();
        };
    };
    // The source withholds the left button's events from the tile, so a tap has to trigger the
    // click.
    new LocationDragSource(tile, {.onTap = [tile] { tile->click(); },
                                  .onDragStart = [this, key](QPoint pointer) { startDrag(key, pointer); },
                                  .onDragUpdate = moveTo,
                                  .onDragEnd = whileDragged(&ReorderGrid::drop),
                                  .onDragCancel = whileDragged(&ReorderGrid::endDrag)});
    return tile;
}

void ReorderGrid::startDrag(const QString& key, QPoint pointer)
{
    QAbstractButton* tile = tileOf(key);
    if (drag_ || !tile)
        return;
    drag_ = {key, tile->mapFromGlobal(pointer), pointer};
    copy_ = new LiftedCopy(tile);
    lift(key);
    edgeScroll_.startPeriodic(16ms, [this] { scrollNearEdge(); });
    followPointer();
}

void ReorderGrid::followPointer()
{
    const GridLayout layout = gridLayout();
    const int cell = layout.indexAt(draggedCorner() + layout.cell(0).center());
    const int lastRow = int(leading_.size() + order_.size() - 1) / layout.columns();
    // A cell below the last row is brought up within its column. With 1 leading tile, 6 items and
    // 3 columns, cell 10 becomes 7, then index 6, which is clamped to 5, the last item. A leading
    // cell gives index 0.
    const int nearest = std::min(cell, lastRow * layout.columns() + cell % layout.columns());
    const qsizetype target = std::clamp(nearest - leading_.size(), qsizetype(0), order_.size() - 1);
    if (reorders() && order_.at(target) != drag_->key) {
        order_.move(order_.indexOf(drag_->key), target);
        setKeys(leading_ + order_);
    }
    copy_->placeAt(drag_->pointer - drag_->grab);
    onDrag(pointer());
}

void ReorderGrid::scrollNearEdge()
{
    ScrollArea* area = ScrollArea::around(this);
    if (!area)
        return;
    // Nothing else is needed here: scrolling changes the grid's placement, which runs
    // followPointer.
    if (const double step = edgeScrollStep(area->mapFromGlobal(drag_->pointer).y(), area->height()); step != 0)
        area->scrollTo(area->offset() + step);
}

void ReorderGrid::drop()
{
    // onDrop is asked first. If it returns true, no new order is reported and endDrag restores the
    // old one.
    if (!onDrop(drag_->key, pointer()) && order_ != items_) {
        items_ = order_;  // So that nothing slides back before the owner confirms it.
        onReorder(order_);
    }
    endDrag();
}

void ReorderGrid::endDrag()
{
    // Taken while drag_ is still set, for putDown to start from.
    const QPoint corner = draggedCorner();
    drag_.reset();
    edgeScroll_.stop();
    if (copy_)
        discard(copy_);
    order_ = items_;
    setKeys(leading_ + order_);
    putDown(corner);
    onDragFinished();
}

ReorderGrid::Pointer ReorderGrid::pointer() const
{
    // The pointer counts as outside only when it is more than 14 px beyond the grid.
    constexpr QMargins kSlack(14, 14, 14, 14);
    return {drag_->pointer, !(rect() + kSlack).contains(mapFromGlobal(drag_->pointer))};
}

}  // namespace kivo::ui
