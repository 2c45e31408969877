#pragma once

// The arithmetic of the statistics, apart from how they look. The account's figures come from the cabinet and the
// device's from its own counters; the two are never mixed.

#include "app/core/settings_values.h"

namespace kivo {

/// Oldest first.
using DaySeries = QList<TrafficDay>;

/// Every day from `first` to `last`, with 0 for those that were not reported.
DaySeries daySeries(const DaySeries& reported, QDate first, QDate last);
/// At most 30 days that end with the newest one reported.
DaySeries recentDaySeries(const DaySeries& reported);
qint64 totalBytes(const DaySeries& days);
/// The earliest of the days with the most bytes.
TrafficDay topDay(const DaySeries& days);
std::optional<TrafficDay> findDay(const DaySeries& days, std::optional<QDate> day);

/// The account's traffic in the days up to yesterday.
struct PeriodSummary {
    DaySeries days;
    qint64 total = 0;
    /// In percent of the period before. None when that one is not fully reported, is empty or is as large.
    std::optional<qint64> change;

    double average() const { return double(total) / double(days.size()); }
};

PeriodSummary summarizePeriod(const DaySeries& reported, int length, QDate today);

struct ServerTotal {
    QString name;
    qint64 bytes = 0;

    bool operator==(const ServerTotal&) const = default;
};

/// This device's largest servers, and all the others together.
struct ServerRanking {
    QList<ServerTotal> top;
    qint64 rest = 0;
    qint64 total = 0;
};

ServerRanking rankServers(const UsageByServer& usage, int rows);
/// Today and the days before it, so many in all.
UsageByServer serverTotalsForDays(const SettingsValues& values, int length, QDate today);
DaySeries serverDaySeries(const SettingsValues& values, const QString& server, int length, QDate today);

/// Who spent what the subscription has used since this device began to count.
struct DeviceShare {
    qint64 own = 0;
    qint64 others = 0;

    bool operator==(const DeviceShare&) const = default;
};

std::optional<DeviceShare> deviceShare(const SettingsValues& values, std::optional<qint64> subscriptionUsed);

/// "42 %".
QString percentText(qint64 part, qint64 whole);

}  // namespace kivo
