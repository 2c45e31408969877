/*
 * Splits a bar into equal tracks with their filled parts and paints them. setLevel stores the
 * level and asks for a repaint; paintEvent then gets the geometry from barSegments and draws the
 * tracks, one glow and, on top, the fills. A level without progress is painted as full, in paler
 * colours.
 */
#include "app/ui/kit/segment_bar.h"

#include "app/ui/kit/paint.h"

#include <algorithm>
#include <utility>

namespace kivo::ui {
namespace {

constexpr int kBarHeight = 6;
constexpr double kNarrowestSegment = 1.5;
constexpr double kSliver = 0.03;

QBrush fillBrush(const QRectF& bar, const SegmentBar::Level& level, bool divided)
{
    if (divided)
        return alpha(level.color, 0.9);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setStops(
        {{0, alpha(level.color, level.progress ? 0.65 : 0.35)}, {1, alpha(level.color, level.progress ? 1 : 0.55)}});
    return gradient;
}

}  // namespace

std::vector<BarSegment> barSegments(const QRectF& bar, double progress, qint64 count)
{
    count = std::max<qint64>(count, 1);
    const double gap = count > 12 ? 1 : 2;
    // The widths and the gaps between them make up the bar: 5 segments in 300 pixels get (300 + 2)
    // / 5 - 2 = 58.4 each.
    const double width = (bar.width() + gap) / double(count) - gap;
    if (count > 1 && width < kNarrowestSegment)
        return barSegments(bar, progress, 1);

    // Progress counted in segments: 0.5 of 5 is 2.5, so two fill up, the third fills to half and
    // the rest stay at zero width.
    const double filled = std::clamp(progress, count == 1 ? kSliver : 0.0, 1.0) * double(count);
    std::vector<BarSegment> segments;
    for (int index = 0; index < count; ++index) {
        const QRectF track(bar.x() + index * (width + gap), bar.y(), width, bar.height());
        segments.push_back(
            {track, {track.topLeft(), QSizeF(width * std::clamp(filled - index, 0.0, 1.0), bar.height())}});
    }
    return segments;
}

SegmentBar::SegmentBar()
{
    setFixedHeight(kBarHeight + 2 * kRoom);
}

void SegmentBar::setLevel(const Level& level)
{
    if (std::exchange(level_, level) != level)
        update();
}

void SegmentBar::paintEvent(QPaintEvent*)
{
    const QRectF bar = rect().adjusted(kRoom, kRoom, -kRoom, -kRoom);
    const auto segments = barSegments(bar, level_.progress.value_or(1), level_.segments);
    Painter painter(this);

    // The union of the fills, so that one glow runs on across the gaps.
    QRectF filled;
    for (const auto& [track, fill] : segments) {
        painter.fillRounded(track, radius::kRound, alpha(color::kOutline, 0.6));
        if (!fill.isEmpty())
            filled |= fill;
    }
    painter.drawGlow(filled, kBarHeight / 2.0, {alpha(level_.color, level_.progress ? 0.4 : 0.2), kRoom});

    const QBrush brush = fillBrush(bar, level_, segments.size() > 1);
    for (const auto& segment : segments) {
        if (!segment.fill.isEmpty())
            painter.fillRounded(segment.fill, radius::kRound, brush);
    }
}

}  // namespace kivo::ui
