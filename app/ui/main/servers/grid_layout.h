#pragma once

#include <QRect>

#include <optional>

namespace kivo::ui {

struct CellSize {
    std::optional<int> width;  ///< None takes the whole width.
    int height = 1;
    int spacing = 0;

    bool operator==(const CellSize&) const = default;
};

/// Where equal cells stand in a grid of a given width, row by row. What a row leaves at its end stays free.
class GridLayout {
public:
    GridLayout(CellSize cell, int width);

    int columns() const { return columns_; }
    int heightOf(int count) const;
    QRect cell(int index) const;
    /// The cell at `point`, or the nearest one. It may lie beyond the last item.
    int indexAt(QPoint point) const;

private:
    QSize tile_;
    QSize pitch_;
    int columns_;
};

/// How far a list scrolls in one step of a drag, with the pointer at `y` of its visible `height`.
double edgeScrollStep(int y, int height);

}  // namespace kivo::ui
