/*
 * Formats byte counts, dates and day counts as short interface texts, and guesses the length of a
 * traffic period from its next reset. Points in time are shown by the local date, whereas the
 * period guess looks at the calendar in UTC.
 */
#include "app/ui/shared/format.h"

#include "app/core/i18n.h"

namespace kivo {
namespace {

const char* daysPlural(qint64 days)
{
    // English needs just two forms. The Russian strings returned here are the keys by which
    // `trArgs` finds the translation.
    if (i18n::uiLanguage() == i18n::Language::en)
        return days == 1 ? "{n} день" : "{n} дней";

    const qint64 lastDigit = std::abs(days) % 10;
    // Numbers ending in 11 to 14 take "дней" in spite of their last digit: 111 gives 111 % 100 /
    // 10 = 1. By contrast 21 gives 2 here and goes on to "день".
    const bool teen = std::abs(days) % 100 / 10 == 1;
    if (teen || lastDigit == 0 || lastDigit > 4)
        return "{n} дней";
    return lastDigit == 1 ? "{n} день" : "{n} дня";
}

bool isFirstOfMonthInUtc(Time time)
{
    return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(time)).day() == std::chrono::day(1);
}

}  // namespace

QString formatBytes(qint64 bytes)
{
    static constexpr std::array kUnits{"Б", "КБ", "МБ", "ГБ", "ТБ"};

    double value = double(bytes);
    std::size_t unit = 0;
    // Stops at the last unit, so 5000 ТБ stays in ТБ. 1536 bytes are divided once and become "1,5
    // КБ".
    for (; value >= 1024 && unit + 1 < kUnits.size(); ++unit)
        value /= 1024;
    // From 99.95 on, one decimal would round to "100,0", so the decimals are dropped and "100" is
    // shown. Whole bytes have no fraction either.
    const int decimals = unit == 0 || value >= 99.95 ? 0 : 1;
    return i18n::localizeDecimal(QString::number(value, 'f', decimals)) + ' ' + i18n::tr(kUnits[unit]);
}

QString formatDayMonth(QDate day)
{
    return day.toString(u"dd.MM");
}

QString formatDayMonth(Time time)
{
    return formatDayMonth(localDate(time));
}

QString formatDate(Time time)
{
    return localDate(time).toString(u"dd.MM.yyyy");
}

QString formatDayMonthTime(Time time)
{
    return localDateTime(time).toString(u"dd.MM HH:mm");
}

QString weekdayShort(QDate day)
{
    static constexpr std::array kNames{"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
    // Qt counts from Monday = 1 to Sunday = 7. The date has to be valid: an invalid one gives 0,
    // and the index falls out of range.
    return i18n::tr(kNames.at(std::size_t(day.dayOfWeek() - 1)));
}

QString daysText(qint64 days)
{
    return i18n::trArgs(daysPlural(days), {{"n", days}});
}

TrafficPeriod periodWord(Time reset, Time now)
{
    // Tested first, because late in a month the reset is less than a day or a week away and would
    // pass for a shorter period. Moscow midnight on the 1st is 21:00 UTC the day before, which the
    // added 3 hours carry into the 1st.
    if (isFirstOfMonthInUtc(reset) || isFirstOfMonthInUtc(reset + 3h))  // Panels reset at midnight, UTC or Moscow.
        return TrafficPeriod::month;
    if (reset - now <= 24h)
        return TrafficPeriod::day;
    return reset - now <= 7 * 24h ? TrafficPeriod::week : TrafficPeriod::month;
}

}  // namespace kivo
