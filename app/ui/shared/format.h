#pragma once

// Sizes, days and dates as short texts in the UI language.

#include "app/base/clock.h"

#include <QString>

namespace kivo {

/// "512 Б", "1,5 ГБ", "100 МБ".
QString formatBytes(qint64 bytes);

/// "05.03"; a time counts by its local date.
QString formatDayMonth(QDate day);
QString formatDayMonth(Time time);
/// "05.03.2025".
QString formatDate(Time time);
/// "05.03 09:05".
QString formatDayMonthTime(Time time);
QString weekdayShort(QDate day);

/// "1 день", "3 дня", "11 дней".
QString daysText(qint64 days);

enum class TrafficPeriod { day, week, month };

/// How long a subscription's traffic period is, as far as the time of its next reset tells.
TrafficPeriod periodWord(Time reset, Time now);

}  // namespace kivo
