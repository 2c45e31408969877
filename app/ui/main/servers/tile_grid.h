#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/main/servers/grid_layout.h"

#include <QAbstractButton>
#include <QMap>

#include <map>

namespace kivo::ui {

/// Equal tiles in rows, known by their keys. Only those in and near the view exist, so a frame costs the same for any
/// number of keys. Tiles slide to new places, and one that is gone for good dissolves in a gap. The grid is one Tab
/// stop, within which the arrows, Home and End move.
class TileGrid : public QWidget {
public:
    void setCellSize(CellSize size);
    /// Null while the key has no tile.
    QAbstractButton* tileOf(const QString& key) const;
    void forEachTile(const std::function<void(const QString& key, QAbstractButton* tile)>& visit) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    TileGrid();

    /// A child of the grid.
    virtual QAbstractButton* makeTile(const QString& key) = 0;
    /// Whether a key that has left will not come back.
    virtual bool isGone(const QString& key) const = 0;

    void setKeys(const QStringList& keys);
    GridLayout gridLayout() const { return {cellSize_, width()}; }

    /// Keeps the key's tile alive, and its cell empty, until `putDown` lets it slide home from `corner`.
    void lift(const QString& key);
    void putDown(QPoint corner);

    void keyPressEvent(QKeyEvent* event) override;

private:
    /// A tile on its way to its cell.
    struct Slot {
        Slot(TileGrid* grid, QAbstractButton* tile, const QRect& cell);
        void jumpTo(const QRect& cell);
        void slideTo(const QRect& cell);

        QAbstractButton* tile;
        QRect from;
        QRect to;
        Tween progress;
    };

    void dissolve(const QString& key);
    void arrangeCells();
    void placeTiles();
    void fillLiveCells(bool sliding);
    QList<int> liveCells() const;
    void setTabStop(const QString& key);

    CellSize cellSize_;
    QStringList keys_;
    QMap<QString, int> gaps_;  // The cells of dissolving tiles.
    QStringList cells_;        // The keys, with an empty one for each gap.
    std::map<QString, Slot> slots_;
    QString lifted_;
    QString tabStop_;
    int placedWidth_ = 0;
    bool placing_ = false;
    bool placementDue_ = false;
};

}  // namespace kivo::ui
