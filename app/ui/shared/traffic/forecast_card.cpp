/*
 * Shows a traffic forecast as text and as a chart of the remaining traffic. setForecast fills the
 * labels and passes the forecast to the chart, which keeps a copy and draws from it at each paint.
 * pointAt turns a time and an amount into a position, using the period's start, the end chosen by
 * axisEnd and the total limit. verdictColor colours both the projection and the verdict, so the
 * two agree.
 */
#include "app/ui/shared/traffic/forecast_card.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"
#include "app/ui/shared/traffic/day_bars.h"

namespace kivo::ui {
namespace {

QColor verdictColor(const TrafficForecast& forecast)
{
    return forecast.alarming() ? color::kWarning : color::kSuccess;
}

// The axis ends at the reset if one is known, else at the time of running out but at most 90 days
// ahead, else a week ahead. A runOutAt that is absent or already past fails the comparison and
// falls to the last case.
Time axisEnd(const TrafficForecast& forecast)
{
    using std::chrono::days;
    if (forecast.resetAt)
        return *forecast.resetAt;
    if (forecast.runOutAt > forecast.now)
        return std::min<Time>(*forecast.runOutAt, forecast.now + days(90));
    return forecast.now + days(7);
}

}  // namespace

/// The remaining traffic so far, its projection, and the line that even spending would follow.
class RemainingTrafficChart : public QWidget {
public:
    RemainingTrafficChart() { setFixedHeight(84 + 2 * kDotRoom); }

    void setForecast(TrafficForecast forecast)
    {
        forecast_ = std::move(forecast);
        update();
    }

private:
    // Room around the plot for the largest dot, of radius 3.5, which would otherwise be cut off at
    // the edges.
    static constexpr int kDotRoom = 4;

    void paintEvent(QPaintEvent*) override
    {
        // pointAt divides by this span, so it has to be positive.
        if (daysBetween(forecast_.periodStart, axisEnd(forecast_)) <= 0)
            return;
        Painter painter(this);
        drawAxes(painter);

        QPolygonF history;
        for (const auto& [time, remaining] : std::as_const(forecast_.points))
            history.append(pointAt(time, double(remaining)));
        painter.setPen(QPen(color::kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(history);

        // The projection and the dot start at the last point of the history, so a forecast needs
        // at least one point.
        if (!forecast_.exhausted() && forecast_.dailyRate > 0)
            drawProjection(painter, history.last());
        drawDot(painter, history.last(), 3, color::kAccent);
    }

    void drawAxes(Painter& painter) const
    {
        painter.setPen(QPen(color::kOutline, 1));
        painter.drawLine(plot().bottomLeft(), plot().bottomRight());
        if (forecast_.resetAt) {
            painter.drawLine(plot().topRight(), plot().bottomRight());
            // Even spending goes from the full limit at the period's start to nothing at the
            // reset, so the line needs a known reset.
            drawDashedLine(painter, plot().topLeft(), plot().bottomRight(), alpha(color::kText, 0.35), 1);
        }
    }

    void drawProjection(Painter& painter, QPointF from) const
    {
        const Time end = axisEnd(forecast_);
        // With 30 GB left at 5 GB a day and running out in 6 days, before the end, the line
        // reaches zero there. At 2 GB a day with a reset in 10 days it stops at the reset with 10
        // GB left.
        const Time target = std::min(forecast_.runOutAt.value_or(end), end);
        const QPointF to =
            pointAt(target, double(forecast_.remaining) - forecast_.dailyRate * daysBetween(forecast_.now, target));
        drawDashedLine(painter, from, to, verdictColor(forecast_), 2);
        // The dot marks running out within the axis; a line that reaches the end gets none.
        if (target < end)
            drawDot(painter, to, 3.5, verdictColor(forecast_));
    }

    static void drawDot(Painter& painter, QPointF centre, double radius, const QColor& color)
    {
        painter.fillRounded(centeredSquare({centre, centre}, 2 * radius), radius, color);
    }

    // The half pixel puts the bottom and right axis lines on the middle of a pixel at scale 1.
    QRectF plot() const { return QRectF(rect()).adjusted(kDotRoom, kDotRoom, -kDotRoom - 0.5, -kDotRoom - 0.5); }

    QPointF pointAt(Time time, double remaining) const
    {
        const Time start = forecast_.periodStart;
        // Times outside the axis stick to its ends, and amounts outside 0 to the total stick to
        // the floor or the top. The total has to be above zero. The height is negated below
        // because y grows downwards.
        const double across = std::clamp(daysBetween(start, time) / daysBetween(start, axisEnd(forecast_)), 0.0, 1.0);
        const double up = std::clamp(remaining / double(forecast_.total), 0.0, 1.0);
        return plot().bottomLeft() + QPointF(plot().width() * across, -plot().height() * up);
    }

    TrafficForecast forecast_;
};

TrafficForecastCard::TrafficForecastCard() : Box(8)
{
    named(this, "days forecast")->pad(12)->on(surface::kPanel);
    left_ = label({}, type::kBody.semibold());
    reset_ = label({}, type::kCaption);
    add(column(0, {left_, reset_}));
    chart_ = add(new RemainingTrafficChart);
    verdict_ = named(label(), "days forecast verdict");
    verdictBox_ = column(0, {verdict_})->pad(10, 6);
    budget_ = label({}, type::kCaption);
    add(column(6, {verdictBox_, budget_}));
}

void TrafficForecastCard::setForecast(const std::optional<TrafficForecast>& forecast)
{
    // Without a forecast the card only hides, and the labels keep their former text.
    setShown(this, forecast.has_value());
    if (!forecast)
        return;

    left_->setText(i18n::trArgs("Осталось {left} из {total}",
                                {{"left", formatBytes(forecast->remaining)}, {"total", formatBytes(forecast->total)}}));
    const auto daysLeft = forecast->daysToReset();
    // A value in daysLeft has to mean that resetAt is set too, as it is read here unchecked. Part
    // of a day counts as a whole one: 2.3 days show as 3.
    reset_->setText(daysLeft ? i18n::trArgs("Сброс {date}, через {days}", {{"date", formatDayMonth(*forecast->resetAt)},
                                                                           {"days", daysText(qCeil(*daysLeft))}})
                             : QString());
    chart_->setForecast(*forecast);
    verdict_->setText(forecast->verdict());
    verdict_->setTextStyle(type::kLabel.in(verdictColor(*forecast)));
    verdictBox_->on(surface::tinted(verdictColor(*forecast), 0.12, 0, radius::kSmall));
    budget_->setText(forecast->budget());
}

}  // namespace kivo::ui
