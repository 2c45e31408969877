/*
 * Computes the figures behind the traffic views from reported days and stored usage, without
 * keeping any state. daySeries is the base of the series functions: it turns reports with gaps
 * into one entry for each day, which the sums and charts rely on. Callers pass in today's date, so
 * a result depends on the arguments alone.
 */
#include "app/ui/shared/traffic/traffic_figures.h"

#include <cmath>
#include <numeric>

namespace kivo {

DaySeries daySeries(const DaySeries& reported, QDate first, QDate last)
{
    DaySeries days;
    // Both ends are included, and a last day before the first gives an empty series.
    for (QDate day = first; day <= last; day = day.addDays(1))
        days.append(findDay(reported, day).value_or(TrafficDay{day, 0}));
    return days;
}

DaySeries recentDaySeries(const DaySeries& reported)
{
    if (reported.isEmpty())
        return {};
    const QDate last = reported.last().day;
    // At most 30 days: reports up to 30 June start at 1 June, or later if the first report is
    // later. The reports have to be in order of date.
    return daySeries(reported, std::max(last.addDays(-29), reported.first().day), last);
}

qint64 totalBytes(const DaySeries& days)
{
    return std::transform_reduce(days.begin(), days.end(), qint64(0), std::plus(), std::mem_fn(&TrafficDay::bytes));
}

TrafficDay topDay(const DaySeries& days)
{
    // Of equal days the earliest in the list wins.
    return days.isEmpty() ? TrafficDay() : *std::ranges::max_element(days, {}, &TrafficDay::bytes);
}

std::optional<TrafficDay> findDay(const DaySeries& days, std::optional<QDate> day)
{
    const auto found = std::ranges::find(days, day.value_or(QDate()), &TrafficDay::day);
    return found == days.end() ? std::nullopt : std::optional(*found);
}

PeriodSummary summarizePeriod(const DaySeries& reported, int length, QDate today)
{
    // Today is left out, as it is not over yet. For 7 days on the 15th the period is the 8th to
    // the 14th, and the one before it the 1st to the 7th.
    PeriodSummary summary{.days = daySeries(reported, today.addDays(-length), today.addDays(-1))};
    summary.total = totalBytes(summary.days);

    const QDate previousStart = today.addDays(-2 * length);
    const qint64 previous = totalBytes(daySeries(reported, previousStart, today.addDays(-length - 1)));
    // A change is given only if the reports reach back to the start of the previous period;
    // otherwise missing days would pass for days without traffic.
    if (previous > 0 && reported.first().day <= previousStart) {
        // From 120 to 150 is a change of 25. A change that rounds to 0 leaves the field empty.
        if (const qint64 change = std::llround(double(summary.total - previous) * 100 / double(previous)))
            summary.change = change;
    }
    return summary;
}

ServerRanking rankServers(const UsageByServer& usage, int rows)
{
    ServerRanking ranking;
    for (const auto& [name, bytes] : usage.asKeyValueRange()) {
        ranking.top.append({name, bytes});
        ranking.total += bytes;
    }
    // Largest first; equal amounts go by name, which keeps their order steady between refreshes.
    std::ranges::sort(ranking.top, {}, [](const ServerTotal& entry) { return std::pair(-entry.bytes, entry.name); });
    // The smallest servers move into the rest. The total already includes them.
    while (ranking.top.size() > rows)
        ranking.rest += ranking.top.takeLast().bytes;
    return ranking;
}

UsageByServer serverTotalsForDays(const SettingsValues& values, int length, QDate today)
{
    UsageByServer totals;
    // Starts at today, unlike summarizePeriod; days without an entry add nothing.
    for (int back = 0; back < length; ++back) {
        const UsageByServer usage = values.usageByDay.value(today.addDays(-back));
        for (const auto& [name, bytes] : usage.asKeyValueRange())
            totals[name] += bytes;
    }
    return totals;
}

DaySeries serverDaySeries(const SettingsValues& values, const QString& server, int length, QDate today)
{
    // Begins as zeros for the whole span; the loop then writes through references into the series.
    DaySeries days = daySeries({}, today.addDays(1 - length), today);
    for (auto& [day, bytes] : days)
        bytes = values.usageByDay.value(day).value(server);
    return days;
}

std::optional<DeviceShare> deviceShare(const SettingsValues& values, std::optional<qint64> subscriptionUsed)
{
    // Without traffic beyond the base there is nothing to divide, so a share that is returned has
    // a whole above zero.
    if (!subscriptionUsed || !values.shareBase || *subscriptionUsed <= *values.shareBase)
        return std::nullopt;
    const qint64 spent = *subscriptionUsed - *values.shareBase;
    // This device's own count may exceed what the subscription reports: with 60 spent and 70
    // counted, own is 60 and others 0, not -10.
    const qint64 own = std::clamp<qint64>(values.shareOwnAt, 0, spent);
    return DeviceShare{own, spent - own};
}

QString percentText(qint64 part, qint64 whole)
{
    return QString::number(whole > 0 ? std::llround(double(part) * 100 / double(whole)) : 0) + " %";
}

}  // namespace kivo
