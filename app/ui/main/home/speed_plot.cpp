/*
 * Turns speed samples into the geometry of the graph: a round axis, the spacing of its marks and
 * polylines in pixels. Series are in bytes per second and the axis is in bits, so values are
 * multiplied by 8 on the way. Nothing here keeps state; the results depend only on the arguments
 * and the fields of SpeedPlot.
 */
#include "app/ui/main/home/speed_plot.h"

#include <algorithm>
#include <cmath>

namespace kivo::ui {
namespace {

// A binary search, so the series must be ordered by time. A sample taken exactly at `start` is
// included.
auto firstSince(const SpeedSeries& series, Time start)
{
    return std::ranges::lower_bound(series, start, {}, &SpeedPoint::time);
}

/// A level stretch needs only its ends.
void extend(QPolygonF& line, QPointF point)
{
    // After (1, 5) and (2, 5), the point (3, 5) replaces the second one. A point equal to the last
    // is dropped.
    const auto count = line.size();
    if (count >= 2 && line[count - 2].y() == point.y() && line.last().y() == point.y())
        line.last() = point;
    else if (count == 0 || line.last() != point)
        line.append(point);
}

}  // namespace

QString SpeedScale::labelOf(double value) const
{
    return i18n::localizeDecimal(QString::number(value / (inGigabits() ? 1e9 : 1e6)));
}

SpeedScale speedAxisScale(qint64 bytesPerSecond)
{
    // Bytes become bits, with 10% of room above: 3,000,000 bytes per second need 26.4 Mbit/s,
    // which gives a top of 50 in steps of 10. Zero gives the smallest axis, 1 Mbit/s in steps of
    // 0.25.
    const double needed = double(bytesPerSecond) * 8 * 1.1;
    for (double power = 1e6;; power *= 10) {
        for (const int multiplier : {1, 2, 5}) {
            if (const double top = multiplier * power; needed <= top)
                return {top, top / (multiplier == 5 ? 5 : 4)};
        }
    }
}

qint64 peakSince(const SpeedSeries& series, Time start)
{
    const auto peak =
        std::ranges::max_element(firstSince(series, start), series.end(), {}, &SpeedPoint::bytesPerSecond);
    // With no sample since `start` the search returns end(), which must not be dereferenced.
    return peak == series.end() ? 0 : peak->bytesPerSecond;
}

int minuteStep(int windowMinutes)
{
    return windowMinutes <= 5 ? 1 : windowMinutes <= 15 ? 5 : windowMinutes <= 30 ? 10 : 15;
}

double SpeedPlot::xOf(Time time) const
{
    return area.right() - area.width() * double((now - time).count()) / double(window.count());
}

double SpeedPlot::yOf(double bitsPerSecond) const
{
    // Speeds above the top, as during a glide upwards, are held at the upper edge.
    return area.bottom() - std::min(bitsPerSecond / top, 1.0) * area.height();
}

QList<QPolygonF> SpeedPlot::trace(const SpeedSeries& series) const
{
    const auto pointOf = [this](auto sample) {
        return QPointF(xOf(sample->time), yOf(8.0 * double(sample->bytesPerSecond)));
    };
    // Looks at the sample before, so it must not be called on the first of the series.
    const auto followsGap = [this](auto sample) { return sample->time - (sample - 1)->time > gapThreshold; };

    auto next = firstSince(series, now - window);
    if (next == series.end())
        return {};
    if (next != series.begin() && !followsGap(next))
        --next;  // The line enters from the left edge.

    QList<QPolygonF> lines;
    while (next != series.end()) {
        const auto first = next++;
        // Samples that fall into the same pixel column are taken together, up to the next gap.
        const double column = std::floor(xOf(first->time));
        while (next != series.end() && std::floor(xOf(next->time)) == column && !followsGap(next))
            ++next;

        // The empty check comes first and also spares followsGap the first sample of the series.
        if (lines.isEmpty() || followsGap(first))
            lines.emplaceBack();
        const auto [lowest, highest] = std::ranges::minmax_element(first, next, {}, &SpeedPoint::bytesPerSecond);
        // The iterators are put in order of time, so the line never runs backwards. For a single
        // sample both are the same, and extend drops the second point.
        extend(lines.last(), pointOf(std::min(lowest, highest)));
        extend(lines.last(), pointOf(std::max(lowest, highest)));
    }
    // Holds the last speed up to the right edge until the pause is longer than the threshold;
    // after that the line ends at its last sample.
    if (now - series.last().time <= gapThreshold)
        extend(lines.last(), {area.right(), pointOf(series.end() - 1).y()});
    return lines;
}

}  // namespace kivo::ui
