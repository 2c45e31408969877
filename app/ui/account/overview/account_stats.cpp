/*
 * Turns the raw term, traffic and device figures into `AccountStat` values: text, colour, bar
 * level and a summary sentence. Nothing is stored, and the current time is passed in by the
 * caller. `trafficStat` picks between a limited and an unlimited form, and `termStat` leans on the
 * term helpers for its text and bar.
 */
#include "app/ui/account/overview/account_stats.h"

#include "app/core/i18n.h"
#include "app/ui/account/overview/term.h"
#include "app/ui/shared/format.h"

namespace kivo::ui {
namespace {

QString gigabytesText(qint64 bytes)
{
    // A gigabyte is 2^30 bytes here, so 1610612736 bytes become 1.5 before the decimal sign is
    // localized.
    return i18n::localizeDecimal(QString::number(double(bytes) / (1 << 30), 'f', 1));
}

AccountStat limitedTraffic(qint64 used, qint64 total, const QString& resetDate)
{
    // `total` is at least 1, as `trafficStat` checks. With 120 of 100 GB used, the bar stops at
    // full and 0.0 is left, while the value still shows the real 120.0.
    const double fraction = std::clamp(double(used) / double(total), 0.0, 1.0);
    const QString left = gigabytesText(total - std::clamp<qint64>(used, 0, total));
    return {.value =
                i18n::trArgs("{used} / {total} ГБ", {{"used", gigabytesText(used)}, {"total", gigabytesText(total)}}),
            .bar = {fraction, fraction >= 0.9   ? color::kError
                              : fraction >= 0.7 ? color::kWarning
                                                : color::kAccent},
            .summary = i18n::trArgs(resetDate.isEmpty() ? "Осталось {n} ГБ" : "Осталось {n} ГБ, сброс {date}",
                                    {{"n", left}, {"date", resetDate}})};
}

AccountStat unlimitedTraffic(std::optional<qint64> used, const QString& resetDate)
{
    return {.value = used ? i18n::trArgs("{n} ГБ", {{"n", gigabytesText(*used)}}) : "—",
            .suffix = used ? " / ∞" : "",
            .bar = {0.0, color::kAccent},
            .summary = i18n::trArgs(resetDate.isEmpty() ? "Без ограничений" : "Без ограничений, сброс {date}",
                                    {{"date", resetDate}})};
}

}  // namespace

AccountStat termStat(std::optional<Time> expiry, Time now)
{
    const auto [fraction, segments] = termBarScale(expiry, now);
    AccountStat stat{.value = termLeftText(expiry, now),
                     .bar = {fraction, color::kSuccess, segments},
                     .summary = i18n::tr("Подписка без срока")};
    if (!expiry)
        return stat;

    const qint64 days = daysLeft(*expiry, now);
    stat.summary = i18n::trArgs("Действует до {date}", {{"date", formatDate(*expiry)}});
    // Up to 3 whole days are red and 4 to 7 orange; a longer or endless term keeps the green set
    // above.
    if (days <= 7)
        stat.bar.color = days < 4 ? color::kError : color::kWarning;
    if (days == 0)
        stat.valueColor = color::kError;
    return stat;
}

AccountStat trafficStat(const SubscriptionInfo& info)
{
    const QString resetDate = info.refillDate ? formatDayMonth(*info.refillDate) : QString();
    // A missing total fails the comparison just as 0 does, so both count as unlimited. So does an
    // unknown usage, which is then shown as a dash.
    return info.used && info.total >= 1 ? limitedTraffic(*info.used, *info.total, resetDate)
                                        : unlimitedTraffic(info.used, resetDate);
}

AccountStat devicesStat(qint64 count, std::optional<qint64> limit, bool warn)
{
    const bool limited = limit >= 1;
    // Without a limit the devices themselves are the places, so 3 devices fill 3 of 3 segments.
    // The minimum of 1 keeps a count of 0 from dividing by zero.
    const qint64 places = limited ? *limit : std::max<qint64>(count, 1);
    return {.value = limited ? QString("%1 / %2").arg(count).arg(places) : QString::number(count),
            .valueColor = warn ? color::kWarning : color::kText,
            .bar = {double(count) / double(places), warn ? color::kWarning : color::kAccent, places},
            .summary = i18n::trArgs(limited ? "Подключено {n} из {limit}" : "Подключено устройств: {n}",
                                    {{"n", count}, {"limit", places}})};
}

}  // namespace kivo::ui
