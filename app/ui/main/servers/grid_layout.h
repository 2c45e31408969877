#pragma once

#include <QRect>

#include <optional>

namespace kivo::ui {

struct CellSize {
    std::optional<int> width;  ///< The least width; cells grow to fill a row. None takes the whole width.
    int height = 1;
    int spacing = 0;

    bool operator==(const CellSize&) const = default;
};

/// Where cells stand in a grid of a given width, row by row: as many as fit in a row, sharing out its whole width.
class GridLayout {
public:
    GridLayout(CellSize cell, int width);

    int columns() const { return columns_; }
    int heightOf(int count) const;
    QRect cell(int index) const;
    /// The cell at `point`, or the nearest one. It may lie beyond the last item.
    int indexAt(QPoint point) const;

private:
    int height_;
    int spacing_;
    int columns_;
    int span_;  ///< The width with one spacing after the last column.
};

/// How far a list scrolls in one step of a drag, with the pointer at `y` of its visible `height`.
double edgeScrollStep(int y, int height);

}  // namespace kivo::ui
