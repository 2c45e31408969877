#pragma once

#include "app/engine/speed_sampler.h"

#include <QPolygonF>

// The arithmetic of the speed graph.
namespace kivo::ui {

/// The vertical axis, in bits per second.
struct SpeedScale {
    double top;
    double step;

    bool inGigabits() const { return top >= 1e9; }
    /// An axis value in the scale's unit: "2", "2,5".
    QString labelOf(double value) const;
};

/// A round top with some room above the given speed.
SpeedScale speedAxisScale(qint64 bytesPerSecond);

qint64 peakSince(const SpeedSeries& series, Time start);

/// The minutes between two marks of the time axis.
int minuteStep(int windowMinutes);

/// Maps the samples of the last `window` onto `area`.
struct SpeedPlot {
    QRectF area;
    double top;  ///< Bits per second.
    Time now;
    Duration window;
    Duration gapThreshold;

    double xOf(Time time) const;
    double yOf(double bitsPerSecond) const;
    /// One line for each stretch without a gap, of at most two points per pixel column.
    QList<QPolygonF> trace(const SpeedSeries& series) const;
};

}  // namespace kivo::ui
