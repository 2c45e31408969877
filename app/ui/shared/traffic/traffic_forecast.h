#pragma once

#include "app/model/subscription_result.h"
#include "app/ui/shared/traffic/traffic_figures.h"

namespace kivo {

/// Whether the subscription's traffic will last until its next reset.
struct TrafficForecast {
    struct Point {
        Time time;
        qint64 remaining = 0;
    };

    QList<Point> points;  ///< The period's start, the end of each reported day, and now.
    qint64 total = 0;
    qint64 remaining = 0;
    double dailyRate = 0;
    Time periodStart;
    Time now;
    std::optional<Time> resetAt;
    std::optional<Time> runOutAt;  ///< None when it is more than ten years away.

    bool exhausted() const { return remaining == 0; }
    bool runsOutBeforeReset() const { return runOutAt && resetAt && *runOutAt < *resetAt; }
    bool alarming() const { return exhausted() || runsOutBeforeReset(); }
    std::optional<double> daysToReset() const;

    QString verdict() const;
    /// What is spent a day, and on a second line what may be.
    QString budget() const;
};

/// None without a traffic limit, and when the period is a single day or cannot be told.
std::optional<TrafficForecast> computeTrafficForecast(const DaySeries& reported, const SubscriptionInfo& info,
                                                      Time now);

/// In whole minutes, as a fraction of days.
double daysBetween(Time from, Time to);

}  // namespace kivo
