#pragma once

#include "app/ui/kit/animation.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <vector>

namespace kivo::ui {

/// Breaks a picture into small cells that drift up and to the right and fade, from the right edge to the left.
class DissolveEffect {
public:
    explicit DissolveEffect(QPixmap picture);

    /// The cells that are left at `progress` (0..1), relative to the picture's top-left corner.
    const std::vector<QPainter::PixmapFragment>& cellsAt(double progress);
    void draw(QPainter& painter, double progress);

private:
    QPixmap picture_;
    int columns_;
    std::vector<std::array<float, 3>> noise_;
    std::vector<QPainter::PixmapFragment> cells_;
};

/// Dissolves a picture, such as the `snapshot` of a tile, at `position` of `parent`; then it runs `onDone` and goes.
class ImageSnapshot : public QWidget {
public:
    ImageSnapshot(QWidget* parent, QPoint position, const QPixmap& picture, Action onDone = {});

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DissolveEffect effect_;
    Animation progress_;
};

}  // namespace kivo::ui
