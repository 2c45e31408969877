/*
 * Cuts a pixmap into small square cells and redraws each one shifted, shrunk and faded according
 * to a single progress value. The noise drawn in the constructor fixes every cell's path, so the
 * same progress gives the same picture again. ImageSnapshot plays this once: its animation
 * supplies the progress to paintEvent and, when done, queues the widget's deletion.
 */
#include "app/ui/kit/dissolve.h"

#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>

namespace kivo::ui {
namespace {

constexpr double kCell = 3;
// Left, top, right, bottom. With the ease within 0..1, a cell moves at most 34 + 14 = 48 right, 30
// + 8 = 38 up and 6 down, so it stays inside the widget.
constexpr QMargins kDriftRoom(0, 40, 50, 6);

}  // namespace

DissolveEffect::DissolveEffect(QPixmap picture)
    : picture_(std::move(picture)),
      columns_(qCeil(picture_.deviceIndependentSize().width() / kCell)),
      noise_(size_t(columns_ * qCeil(picture_.deviceIndependentSize().height() / kCell)))
{
    for (auto& cell : noise_)
        std::ranges::generate(cell, [] { return float(QRandomGenerator::global()->generateDouble()); });
}

const std::vector<QPainter::PixmapFragment>& DissolveEffect::cellsAt(double progress)
{
    const double ratio = picture_.devicePixelRatio();
    const double edge = kCell * ratio;
    cells_.clear();
    for (int index = 0; index < int(noise_.size()); ++index) {
        const auto [delay, across, up] = noise_[size_t(index)];
        const int column = index % columns_;
        const int line = index / columns_;
        // Cells further left start later: from almost 0 at the right edge to almost 0.55 at the
        // left, plus up to 0.05 of noise. Each takes 0.4 to vanish, so the last is gone by 0.55 +
        // 0.05 + 0.4 = 1.
        const double start = (1 - (column + 0.5) / columns_) * 0.55 + delay * 0.05;
        const double gone = std::clamp((progress - start) / 0.4, 0.0, 1.0);
        if (gone >= 1)
            continue;

        const double drift = curve::kEaseOut(gone);
        const double scale = (1 - 0.6 * gone) / ratio;
        // Cells on the right and bottom edges are clipped to the picture, so the center below uses
        // the clipped size.
        const QRectF source = QRectF(column * edge, line * edge, edge, edge) & picture_.rect();
        const QPointF corner(kCell * column + (across * 34 + 14) * drift,
                             kCell * line - (up * 30 + 8) * drift + 6 * gone * gone);
        const QPointF center = corner + QPointF(source.width(), source.height()) * scale / 2;
        cells_.push_back(QPainter::PixmapFragment::create(center, source, scale, scale, 0, 1 - gone));
    }
    return cells_;
}

void DissolveEffect::draw(QPainter& painter, double progress)
{
    const auto& cells = cellsAt(progress);
    painter.drawPixmapFragments(cells.data(), int(cells.size()), picture_);
}

ImageSnapshot::ImageSnapshot(QWidget* parent, QPoint position, const QPixmap& picture, Action onDone)
    : QWidget(parent), effect_(picture), progress_(this, 1300ms)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(QRect(position, picture.deviceIndependentSize().toSize()) + kDriftRoom);
    // deleteLater only queues the deletion, so this lambda and its copy of onDone still exist for
    // the call.
    progress_.onDone = [this, onDone] {
        deleteLater();
        if (onDone)
            onDone();
    };
    progress_.play();
    show();
}

void ImageSnapshot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);  // Antialiasing would show seams between the cells.
    painter.translate(kDriftRoom.left(), kDriftRoom.top());
    effect_.draw(painter, progress_.value());
}

}  // namespace kivo::ui
