#pragma once

// What is left of the subscription's term, as texts and a bar. No expiry means a term without an end.

#include "app/base/clock.h"

#include <QString>

namespace kivo {

/// Whole days; 0 in the last day and after it.
qint64 daysLeft(Time expiry, Time now);
/// "5 дней", or "05:00:00" in the last day, "истекла", "без срока".
QString termLeftText(std::optional<Time> expiry, Time now);

struct TermBarScale {
    double fraction;
    qint64 segments;
};

/// The last month is divided into 30 days, a longer rest into months, more than a year into years.
TermBarScale termBarScale(std::optional<Time> expiry, Time now);

/// When a view of the term is due again: as the seconds change in the last day, and every minute in the last week.
std::optional<Duration> termTickPeriod(std::optional<Time> expiry, Time now);

}  // namespace kivo
