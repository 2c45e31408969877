/*
 * Paints a series of days as bars over equal slots, and turns mouse and keyboard input into picks.
 * indexAt maps a point to a day and slot maps a day back to its rectangle, so that painting,
 * tooltips and hits share one geometry. A pick goes out through onPick_ and leaves picked_ as it
 * is; the bars change when the owner hands the new pick to setDays. A press stores tapStart_, a
 * long enough move clears it and starts dragging, and a release toggles a day if it is still set.
 */
#include "app/ui/shared/traffic/day_bars.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"

#include <QApplication>
#include <QMouseEvent>

namespace kivo::ui {

DayBars::DayBars(Look look, OnPick onPick) : look_(look), onPick_(std::move(onPick))
{
    setFixedHeight(look.height);
    // With tracking, Qt sends moves while no button is down, which the tooltips need. Picking
    // needs moves only during a press.
    setMouseTracking(!onPick_);
    if (onPick_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
}

void DayBars::setDays(DaySeries days, std::optional<QDate> picked, const QColor& color)
{
    if (std::tie(days, picked, color) == std::tie(days_, picked_, color_))
        return;
    days_ = std::move(days);
    picked_ = picked;
    color_ = color;
    update();
}

qsizetype DayBars::indexAt(QPointF point) const
{
    // With 30 days over 300 pixels, x = 299 gives day 29, and x = 300 would give 30, hence the
    // clamp. The series must not be empty, or the upper bound would be -1.
    return std::clamp<qsizetype>(qFloor(point.x() / std::max(1, width()) * double(days_.size())), 0, days_.size() - 1);
}

/// Its edges lie on device pixels, so that the bars are sharp at any scale.
QRectF DayBars::slot(qsizetype index) const
{
    const double ratio = devicePixelRatioF();
    const auto edge = [&](qsizetype at) { return qRound(width() * ratio * double(at) / double(days_.size())) / ratio; };
    return {QPointF(edge(index), 0), QPointF(edge(index + 1), height())};
}

QColor DayBars::colorOf(const TrafficDay& entry) const
{
    // Without a pick this matches no day. The factors below multiply: beside a picked day, an
    // empty weekday with emptyOpacity 0.25 gets 0.45 · 0.25, about 0.11.
    if (entry.day == picked_)
        return color::kText;
    return alpha(color_, (picked_ ? 0.45 : 1) * (isWeekend(entry.day) ? look_.weekendOpacity : 1) *
                             (entry.bytes == 0 ? look_.emptyOpacity : 1));
}

void DayBars::paintEvent(QPaintEvent*)
{
    constexpr int kWidestBar = 110;
    Painter painter(this);
    const auto most = double(topDay(days_).bytes);
    const double ratio = devicePixelRatioF();
    const double gap = qRound((days_.size() > 40 ? 1 : 2 * look_.sideSpace) * ratio) / ratio;
    // The gap is split in whole device pixels: at scale 1 a gap of 3 leaves 1 before the bar and 2
    // after it.
    const double before = qFloor(gap * ratio / 2) / ratio;

    for (qsizetype index = 0; index < days_.size(); ++index) {
        const double share = most > 0 ? double(days_[index].bytes) / most : 0;
        // Days with little or no traffic still get a stub of leastFraction of the height.
        const double top = height() - qRound(height() * std::max(share, look_.leastFraction) * ratio) / ratio;
        // The lower corners lie below the widget, so only the upper ones show as round.
        QRectF bar = slot(index).adjusted(before, top, before - gap, look_.radius);
        // Wide bars are narrowed evenly on both sides by whole pixels: a bar of 137 loses 13 on
        // each and ends at 111.
        if (const double excess = qFloor((bar.width() - kWidestBar) / 2); excess > 0)
            bar.adjust(excess, 0, -excess, 0);
        painter.fillRounded(bar, look_.radius, colorOf(days_[index]));
    }
    if (look_.averageLine && most > 0) {
        // The average as a part of the largest day, measured from the top. At height 120 and an
        // average of half the largest, y is 59.5, the middle of a pixel row, which keeps the thin
        // line sharp.
        const double y = qFloor((height() - 1) * (1 - double(totalBytes(days_)) / double(days_.size()) / most)) + 0.5;
        drawDashedLine(painter, {0, y}, {double(width()), y}, alpha(color::kText, 0.55), 1);
    }
    if (showsFocus(this))
        painter.drawFocusRing(rect(), look_.radius);
}

void DayBars::mousePressEvent(QMouseEvent* event)
{
    // A press that is not accepted goes on to the parent widget.
    event->setAccepted(onPick_ && event->button() == Qt::LeftButton && !days_.isEmpty());
    if (event->isAccepted())
        tapStart_ = event->position();
}

void DayBars::mouseMoveEvent(QMouseEvent* event)
{
    if (days_.isEmpty())
        return;
    const qsizetype index = indexAt(event->position());
    const TrafficDay entry = days_[index];
    if (!onPick_) {
        requestTooltip(this, slot(index).toRect(), formatDayMonth(entry.day) + " · " + formatBytes(entry.bytes));
    } else if (event->buttons() & Qt::LeftButton) {
        // Small tremors of a tap stay below the drag distance. Once it is passed, tapStart_ is
        // empty and later moves pick at once, even back near the start.
        if (tapStart_ && (event->position() - *tapStart_).manhattanLength() < QApplication::startDragDistance())
            return;
        tapStart_.reset();
        onPick_(entry.day);
    }
}

void DayBars::mouseReleaseEvent(QMouseEvent* event)
{
    if (std::exchange(tapStart_, std::nullopt) && !days_.isEmpty())
        toggle(days_[indexAt(event->position())].day);
}

void DayBars::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (days_.isEmpty() || (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Space))
        return event->ignore();

    // Without a pick, or with one outside the shown days, the keys start from the last day.
    const QDate from = findDay(days_, picked_).value_or(days_.last()).day;
    // The first arrow press only picks the starting day; later ones move by a day and stop at
    // either end.
    if (key == Qt::Key_Space || !picked_)
        toggle(from);
    else
        onPick_(std::clamp(from.addDays(key == Qt::Key_Left ? -1 : 1), days_.first().day, days_.last().day));
}

void DayBars::toggle(QDate day)
{
    onPick_(day == picked_ ? std::nullopt : std::optional(day));
}

void drawDashedLine(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap);
    // Qt counts dash lengths in pen widths, so dividing by the width keeps them in pixels: a pen
    // of 2 gets 2 and 1.5.
    pen.setDashPattern({4 / width, 3 / width});
    painter.setPen(pen);
    painter.drawLine(from, to);
}

bool isWeekend(QDate day)
{
    return day.dayOfWeek() >= Qt::Saturday;
}

}  // namespace kivo::ui
