/*
 * Estimates when the subscription's remaining bytes run out and words the result for the user.
 * computeTrafficForecast settles the period's start, takes the reported days inside it, derives a
 * daily rate and projects it from `now`. verdict() and budget() then read only the finished
 * struct, so both texts rest on the same moment. The reported days must come oldest first, since
 * the first entry can set the start.
 */
#include "app/ui/shared/traffic/traffic_forecast.h"

#include "app/ui/shared/format.h"

#include <cmath>

namespace kivo {
namespace {

using std::chrono::days;

constexpr double kHorizonDays = 3650;

std::optional<Time> periodStartFor(std::optional<Time> resetAt, const DaySeries& reported, Time now)
{
    if (!resetAt)
        return reported.isEmpty() ? now - days(30) : startOfDay(reported.first().day);

    switch (periodWord(*resetAt, now)) {
    case TrafficPeriod::day:
        return std::nullopt;
    case TrafficPeriod::week:
        return *resetAt - days(7);
    case TrafficPeriod::month:
        break;
    }
    // Goes back by the calendar in local time, as months differ in length: a reset on 31 March
    // gives 28 or 29 February.
    const auto monthBefore = localDateTime(std::chrono::floor<std::chrono::minutes>(*resetAt)).addMonths(-1);
    return timeFromEpoch(monthBefore.toMSecsSinceEpoch());
}

/// A reported day counts as 24 hours from its start, also on a day with a clock change.
Time dayEnd(const QDate& day)
{
    return startOfDay(day) + std::chrono::hours(24);
}

/// The mean of the last week where the cabinet has reported enough of it, else that of the whole period.
double dailyRateOf(DaySeries period, qint64 used, Time periodStart, Time now)
{
    const Time weekAgo = startOfDay(localDate(now)) - days(7);
    // `period` no longer holds today, so at most the seven days before it remain. Three days of 1,
    // 2 and 3 GB give 2 GB a day.
    period.removeIf([weekAgo](const TrafficDay& entry) { return startOfDay(entry.day) < weekAgo; });
    if (period.size() >= 3)
        return double(totalBytes(period)) / double(period.size());
    // Counting at least one day keeps a young period from inflating the rate: 2 GB in its first 6
    // hours is 2 GB a day, not 8.
    return double(used) / std::max(1.0, daysBetween(periodStart, now));
}

std::optional<Time> runOutTime(qint64 remaining, double dailyRate, Time now)
{
    if (remaining == 0)
        return now;
    // Turns away a zero rate before the division and a far date before the conversion to seconds.
    if (dailyRate < 1 || double(remaining) / dailyRate > kHorizonDays)
        return std::nullopt;
    return now + std::chrono::seconds(std::llround(double(remaining) / dailyRate * 86400));
}

QString withDate(const QString& text, Time time)
{
    return i18n::trArgs(text, {{"date", formatDayMonth(time)}});
}

QString withSize(const QString& text, double bytes)
{
    return i18n::trArgs(text, {{"size", formatBytes(std::llround(bytes))}});
}

}  // namespace

double daysBetween(Time from, Time to)
{
    return double(std::chrono::duration_cast<std::chrono::minutes>(to - from).count()) / 1440;
}

std::optional<TrafficForecast> computeTrafficForecast(const DaySeries& reported, const SubscriptionInfo& info, Time now)
{
    if (!info.used || info.total.value_or(0) <= 0)
        return std::nullopt;
    // An absent refill date compares as less than `now`, so it and a past one both count as no
    // reset.
    const auto resetAt = info.refillDate > now ? info.refillDate : std::nullopt;
    const auto start = periodStartFor(resetAt, reported, now);
    if (!start || *start > now)
        return std::nullopt;

    // The day in which the period began stays. Today goes, because it is unfinished and the last
    // point covers it.
    DaySeries period = reported;
    period.removeIf(
        [&](const TrafficDay& entry) { return dayEnd(entry.day) <= *start || entry.day >= localDate(now); });

    TrafficForecast forecast{.points = {{*start, *info.total}},
                             .total = *info.total,
                             .remaining = std::clamp<qint64>(*info.total - *info.used, 0, *info.total),
                             .dailyRate = dailyRateOf(period, *info.used, *start, now),
                             .periodStart = *start,
                             .now = now,
                             .resetAt = resetAt};
    forecast.runOutAt = runOutTime(forecast.remaining, forecast.dailyRate, now);
    // Each day lowers the line: 100 with days of 10 and 20 gives 100, 90, 70. The last point comes
    // from the subscription's own figure instead.
    for (const auto& [day, bytes] : period)
        forecast.points.append({dayEnd(day), forecast.points.last().remaining - bytes});
    forecast.points.append({now, forecast.remaining});
    return forecast;
}

std::optional<double> TrafficForecast::daysToReset() const
{
    return resetAt ? std::optional(daysBetween(now, *resetAt)) : std::nullopt;
}

QString TrafficForecast::verdict() const
{
    if (exhausted())
        return resetAt ? withDate("Трафик закончился, сброс {date}", *resetAt) : i18n::tr("Трафик закончился");
    if (!resetAt) {
        return runOutAt ? withDate("При таком расходе хватит примерно до {date}", *runOutAt)
                        : i18n::tr("Трафик почти не расходуется");
    }
    if (!runsOutBeforeReset())
        return withDate("Хватит до сброса {date}", *resetAt);

    // Whole days, rounded down: 47 hours short is 1, and less than 24 hours is 0, which gets its
    // own wording.
    const auto daysShort = std::chrono::duration_cast<days>(*resetAt - *runOutAt).count();
    if (daysShort == 0)
        return withDate("При таком расходе хватит почти до сброса, до {date}", *runOutAt);
    return i18n::trArgs("При таком расходе хватит до {date} — на {days} раньше сброса",
                        {{"date", formatDayMonth(*runOutAt)}, {"days", daysText(daysShort)}});
}

QString TrafficForecast::budget() const
{
    const QString spent = withSize("Расход — около {size} в день", dailyRate);
    const double daysLeft = daysToReset().value_or(0);
    if (exhausted() || daysLeft <= 0)
        return spent;
    const char* allowance =
        runsOutBeforeReset() ? "Чтобы хватило до сброса — до {size} в день" : "Можно тратить до {size} в день";
    // 30 GB left for 10 days allows 3 GB a day. The check above keeps out a zero divisor.
    return spent + '\n' + withSize(allowance, double(remaining) / daysLeft);
}

}  // namespace kivo
