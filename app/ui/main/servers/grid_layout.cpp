#include "app/ui/main/servers/grid_layout.h"

#include <algorithm>

namespace kivo::ui {

GridLayout::GridLayout(CellSize cell, int width)
    : height_(cell.height),
      spacing_(cell.spacing),
      columns_(std::max(1, (width + cell.spacing) / (std::max(1, cell.width.value_or(width)) + cell.spacing))),
      // The cells share out the whole width, so that the last column ends at the grid's edge.
      span_(std::max(width, columns_ * (cell.width.value_or(1) + cell.spacing) - cell.spacing) + cell.spacing)
{}

int GridLayout::heightOf(int count) const
{
    return count == 0 ? 0 : cell(count - 1).bottom() + 1;
}

QRect GridLayout::cell(int index) const
{
    const int column = index % columns_;
    const int left = column * span_ / columns_;
    const int right = (column + 1) * span_ / columns_ - spacing_;
    return {left, index / columns_ * (height_ + spacing_), std::max(1, right - left), height_};
}

int GridLayout::indexAt(QPoint point) const
{
    return std::max(0, point.y() / (height_ + spacing_)) * columns_ +
           std::clamp(point.x() * columns_ / span_, 0, columns_ - 1);
}

double edgeScrollStep(int y, int height)
{
    constexpr double kFastest = 14;
    constexpr int kZone = 64;
    constexpr int kDropZoneRoom = 58;  // Hovering there hides the location, so the list must stand still.

    if (y < kZone)
        return -kFastest * (kZone - std::max(y, 0)) / kZone;
    const int depth = y - (height - kDropZoneRoom - kZone);
    return depth > 0 && depth < kZone ? kFastest * depth / kZone : 0;
}

}  // namespace kivo::ui
