#pragma once

#include "app/ui/main/servers/tile_grid.h"

#include <QPointer>

namespace kivo::ui {

/// A TileGrid whose items are dragged, one at a time: a lifted copy follows the pointer, the others make way, and the
/// list scrolls near its edges. A tap is the tile's click.
class ReorderGrid : public TileGrid {
public:
    ~ReorderGrid() override;

protected:
    struct Pointer {
        QPoint globalPosition;
        bool outside;  ///< Well clear of the grid.
    };

    ReorderGrid();

    /// A child of the grid.
    virtual QAbstractButton* makeItem(const QString& key) = 0;
    /// Whether a drag may change the order.
    virtual bool reorders() const = 0;
    virtual void onReorder(const QStringList& keys) = 0;
    /// At the start of a drag and at each of its moves.
    virtual void onDrag(Pointer pointer) = 0;
    /// True takes the drop, and the order goes back to what it was.
    virtual bool onDrop(const QString& key, Pointer pointer) = 0;
    /// At the end of every drag, dropped or not.
    virtual void onDragFinished() = 0;

    /// The `leading` tiles come first and stay there. A drag goes on with the items that are left, unless its own has
    /// gone.
    void setItems(const QStringList& leading, const QStringList& items);

private:
    struct Drag {
        QString key;
        QPoint grab;     // Within the tile.
        QPoint pointer;  // Global.
    };

    QAbstractButton* makeTile(const QString& key) final;

    void startDrag(const QString& key, QPoint pointer);
    void followPointer();
    void scrollNearEdge();
    void drop();
    void endDrag();
    bool isDragged(const QString& key) const { return drag_ && drag_->key == key; }
    QPoint draggedCorner() const { return mapFromGlobal(drag_->pointer) - drag_->grab; }
    Pointer pointer() const;

    QStringList leading_;
    QStringList items_;
    QStringList order_;  // `items_` as the drag has arranged them.
    std::optional<Drag> drag_;
    class LiftedCopy;
    QPointer<LiftedCopy> copy_;
    Timer edgeScroll_;
};

}  // namespace kivo::ui
