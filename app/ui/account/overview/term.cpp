/*
 * Works out what is left of a term from the expiry and a given time, as whole days, text, bar
 * scale and the wait until the next change.
 */
#include "app/ui/account/overview/term.h"

#include "app/core/i18n.h"
#include "app/ui/shared/format.h"

#include <cmath>

namespace kivo {
namespace {

QString clockLeftText(Duration left)
{
    return QString::asprintf("%02d:%02d:%02d", int(left / 1h), int(left / 1min % 60), int(left / 1s % 60));
}

}  // namespace

qint64 daysLeft(Time expiry, Time now)
{
    return std::max<qint64>(0, (expiry - now) / 24h);
}

QString termLeftText(std::optional<Time> expiry, Time now)
{
    if (!expiry)
        return i18n::tr("без срока");
    if (*expiry <= now)
        return i18n::tr("истекла");
    const qint64 days = daysLeft(*expiry, now);
    return days > 0 ? daysText(days) : clockLeftText(*expiry - now);
}

TermBarScale termBarScale(std::optional<Time> expiry, Time now)
{
    if (!expiry)
        return {1, 1};
    const double days = std::max(0.0, double((*expiry - now) / 1min) / 1440);
    if (days <= 30)
        return {days / 30, 30};
    // The rest is rounded up to whole units: 90 days are 2.96 months, so 3 segments filled to
    // 0.986.
    const double units = days > 365 ? days / 365 : days * 12 / 365;
    return {units / std::ceil(units), qint64(std::ceil(units))};
}

std::optional<Duration> termTickPeriod(std::optional<Time> expiry, Time now)
{
    if (!expiry || *expiry <= now || daysLeft(*expiry, now) >= 7)
        return std::nullopt;
    const Duration step = daysLeft(*expiry, now) == 0 ? 1s : 1min;
    // Waits for the remainder of the step, so ticks stay in line with the expiry; the extra
    // millisecond lands just past the change.
    return (*expiry - now) % step + 1ms;
}

}  // namespace kivo
