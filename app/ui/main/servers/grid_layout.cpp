/*
 * Converts item indexes to cell rectangles and points to indexes through a fixed pitch, and sets
 * how fast a list scrolls near its edges.
 */
#include "app/ui/main/servers/grid_layout.h"

#include <algorithm>

namespace kivo::ui {

// The last column needs no spacing after it: with cells 100 wide and spacing 10, a width of 320
// gives 330 / 110 = 3 columns.
GridLayout::GridLayout(CellSize cell, int width)
    : tile_(cell.width.value_or(std::max(1, width)), cell.height),
      pitch_(tile_ + QSize(cell.spacing, cell.spacing)),
      columns_(std::max(1, (width + cell.spacing) / pitch_.width()))
{}

int GridLayout::heightOf(int count) const
{
    return count == 0 ? 0 : cell(count - 1).bottom() + 1;
}

QRect GridLayout::cell(int index) const
{
    return {QPoint(index % columns_ * pitch_.width(), index / columns_ * pitch_.height()), tile_};
}

int GridLayout::indexAt(QPoint point) const
{
    return std::max(0, point.y() / pitch_.height()) * columns_ +
           std::clamp(point.x() / pitch_.width(), 0, columns_ - 1);
}

double edgeScrollStep(int y, int height)
{
    constexpr double kFastest = 14;
    constexpr int kZone = 64;
    constexpr int kDropZoneRoom = 58;  // Hovering there hides the location, so the list must stand still.

    if (y < kZone)
        return -kFastest * (kZone - std::max(y, 0)) / kZone;
    // At height 400 the lower zone covers y 279 to 341: y 310 has depth 32 and scrolls by 7.
    const int depth = y - (height - kDropZoneRoom - kZone);
    return depth > 0 && depth < kZone ? kFastest * depth / kZone : 0;
}

}  // namespace kivo::ui
