/*
 * Checks the arithmetic behind the traffic screens: size and day texts, day series, period sums,
 * server rankings and the forecast of when the traffic runs out. The tests pass hand-made series
 * to plain functions and compare exact results, giving the current day or time as an argument
 * where it matters. The fixture pins the process's time zone, since the length of a day depends on
 * it. Most expected texts are Russian, so a test that switches the UI language has to switch it
 * back.
 */
#include "app/ui/shared/format.h"
#include "app/ui/shared/traffic/traffic_forecast.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

constexpr qint64 kGb = 1 << 30;

/// In Berlin, where 30 March 2025 has 23 hours.
class TrafficFigures : public testing::Test {
protected:
    // The previous zone is already saved by now, because member initializers run before the
    // constructor's body.
    TrafficFigures() { setZone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    ~TrafficFigures() override { setZone(zoneBefore_); }

    static Time at(int month, int day, int hour = 0)
    {
        return timeFromEpoch(QDateTime({2025, month, day}, {hour, 0}).toMSecsSinceEpoch());
    }

    /// So many days up to yesterday.
    DaySeries steady(int count, qint64 bytes) const
    {
        DaySeries days = daySeries({}, today.addDays(-count), today.addDays(-1));
        for (auto& entry : days)
            entry.bytes = bytes;
        return days;
    }

    // Four days after the clock change, so the week up to yesterday, 27 March to 2 April, holds
    // both the change and the month's end.
    const QDate today{2025, 4, 3};

private:
    static void setZone(const QByteArray& zone)
    {
        // A null array means that TZ was not set, which differs from set but empty, so it is
        // removed again. The C library picks up the change through tzset().
        zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
        tzset();
    }

    QByteArray zoneBefore_ = qgetenv("TZ");
};

TEST_F(TrafficFigures, SizesAndDaysReadNaturally)
{
    // Rounding may reach a unit's limit without moving on: 1'048'269 bytes are 1023.7 KB and read
    // 1024 КБ. 102'350 bytes are 99.95 KB, which rounds to 100 and loses its decimal.
    const std::pair<qint64, const char*> sizes[] = {{0, "0 Б"},
                                                    {1023, "1023 Б"},
                                                    {1536, "1,5 КБ"},
                                                    {102'338, "99,9 КБ"},
                                                    {102'350, "100 КБ"},
                                                    {1'048'269, "1024 КБ"},
                                                    {2048 * 1024 * kGb, "2048 ТБ"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(formatBytes(bytes), text);

    // The last digit picks the Russian form, except that numbers ending in 11 or 12 take the
    // general plural: 21 goes with 1, but 111 with 11.
    QStringList days;
    for (const int count : {0, 1, 2, 5, 11, 12, 21, 22, 111})
        days << daysText(count);
    EXPECT_EQ(days.join(", "), "0 дней, 1 день, 2 дня, 5 дней, 11 дней, 12 дней, 21 день, 22 дня, 111 дней");

    i18n::setUiLanguage(i18n::Language::en);
    EXPECT_EQ(daysText(21) + ", " + formatBytes(1536), "21 days, 1.5 KB");
    // The language outlives the test, so the Russian texts expected elsewhere need it restored.
    i18n::setUiLanguage(i18n::Language::ru);
}

TEST_F(TrafficFigures, SeriesHaveNoGapsAcrossAMonthsEndAndAClockChange)
{
    // 30 March and 1 April are missing and must count as zero. Today's 99 stays out of the week: 5
    // + 9 + 9 = 23. Two days tie at 9, and the earlier one is the top day.
    const DaySeries reported{{{2025, 3, 29}, 5}, {{2025, 3, 31}, 9}, {{2025, 4, 2}, 9}, {today, 99}};

    const auto week = summarizePeriod(reported, 7, today);

    EXPECT_EQ(week.days.size(), 7);
    EXPECT_EQ(week.days.first().day, QDate(2025, 3, 27));
    EXPECT_EQ(week.total, 23);
    EXPECT_EQ(topDay(week.days).day, QDate(2025, 3, 31));
    EXPECT_EQ(recentDaySeries(reported).size(), 6);
    // Longer series are cut to their last 30 days.
    EXPECT_EQ(recentDaySeries(steady(60, 1)), steady(30, 1));
}

TEST_F(TrafficFigures, ChangeNeedsAFullyReportedPeriodBefore)
{
    const auto change = [&](int reportedDays, qint64 extraYesterday) {
        DaySeries days = steady(reportedDays, 100);
        days.last().bytes += extraYesterday;
        return summarizePeriod(days, 7, today).change;
    };
    // The last seven days carry 700 + 350 = 1050 against 700 before, hence 50 percent. An extra 3
    // is 0.4 percent, which rounds to zero and counts as no change. With 13 days the earlier week
    // lacks one, so there is nothing fair to compare with.
    EXPECT_EQ(change(14, 350), 50);
    EXPECT_EQ(change(14, -70), -10);
    EXPECT_EQ(change(14, 3), std::nullopt);
    EXPECT_EQ(change(13, 350), std::nullopt);
    EXPECT_EQ(summarizePeriod({}, 7, today).change, std::nullopt);
}

TEST_F(TrafficFigures, DeviceUsageIsRankedWithinItsPeriodAndItsShareIsBounded)
{
    SettingsValues values;
    // This period includes today and so reaches back six days; the 100 of the seventh is left out.
    // The sums are a 8, b 5, c 2 and d 1, and the last two form the rest.
    values.usageByDay = {{today, {{"a", 1}, {"b", 5}}},
                         {today.addDays(-6), {{"a", 7}, {"c", 2}, {"d", 1}}},
                         {today.addDays(-7), {{"d", 100}}}};
    const auto ranking = rankServers(serverTotalsForDays(values, 7, today), 2);
    EXPECT_EQ(ranking.top, QList<ServerTotal>({{"a", 8}, {"b", 5}}));
    EXPECT_EQ(ranking.rest, 3);
    EXPECT_EQ(ranking.total, 16);

    // A total of 200 lies 100 above the base, split into 30 and 70. At 110 only 10 can be split,
    // so the first part is capped at 10. At the base itself there is no share.
    values.shareBase = 100;
    values.shareOwnAt = 30;
    EXPECT_EQ(deviceShare(values, 200), DeviceShare(30, 70));
    EXPECT_EQ(deviceShare(values, 110), DeviceShare(10, 0));
    EXPECT_EQ(deviceShare(values, 100), std::nullopt);
}

TEST_F(TrafficFigures, ForecastSaysWhetherTheTrafficLasts)
{
    const Time now = at(4, 3, 12);
    // Each case has 100 GB in total. At 5 GB a day the remaining 50 last ten days, to noon on 13
    // April, six whole days before the reset. With 68 used, 32 last sixteen days at 2 GB, half a
    // day short of it. In the one-week case the period began on 1 April at noon: 50 GB in two days
    // is 25 a day, so the rest lasts two more.
    const struct {
        qint64 usedGb;
        std::optional<Time> reset;
        DaySeries reported;
        const char* verdict;
    } cases[] = {
        {120, {}, {}, "Трафик закончился"},
        {100, at(4, 20), {}, "Трафик закончился, сброс 20.04"},
        {0, {}, {}, "Трафик почти не расходуется"},
        {60, {}, {}, "При таком расходе хватит примерно до 23.04"},  // 30 days at 2 GB.
        {50, at(4, 20), steady(30, kGb), "Хватит до сброса 20.04"},
        {50, at(4, 20), steady(30, 5 * kGb), "При таком расходе хватит до 13.04 — на 6 дней раньше сброса"},
        {68, at(4, 20), steady(3, 2 * kGb), "При таком расходе хватит почти до сброса, до 19.04"},
        {50, at(4, 8, 12), steady(2, kGb), "При таком расходе хватит до 05.04 — на 3 дня раньше сброса"},  // A week.
        {50, at(4, 4, 8), {}, "none"},  // A period of one day.
        {50, at(5, 20), {}, "none"},    // The guessed period has not begun.
    };
    for (const auto& [usedGb, reset, reported, verdict] : cases) {
        const auto forecast =
            computeTrafficForecast(reported, {.refillDate = reset, .used = usedGb * kGb, .total = 100 * kGb}, now);
        EXPECT_EQ(forecast ? forecast->verdict() : "none", verdict);
    }
    // Without a total there is nothing to run out of.
    EXPECT_FALSE(computeTrafficForecast({}, {.used = kGb}, now));
}

TEST_F(TrafficFigures, ForecastFollowsTheReportedDaysOfItsPeriod)
{
    const auto forecast = *computeTrafficForecast(
        steady(30, kGb), {.refillDate = at(4, 30, 12), .used = 46 * kGb, .total = 100 * kGb}, at(4, 3, 12));

    EXPECT_EQ(forecast.periodStart, at(3, 30, 12));
    // The points are the period's start, the ends of four reported days and the present. The days
    // take 1 GB each, leaving 96, while the last point follows the used amount: 100 - 46 = 54.
    ASSERT_EQ(forecast.points.size(), 6);
    EXPECT_EQ(forecast.points[1].time, at(3, 31, 1));  // 30 March has 23 hours, and its point lies 24 after it began.
    EXPECT_EQ(forecast.points[4].remaining, 96 * kGb);
    EXPECT_EQ(forecast.points[5].remaining, 54 * kGb);
    // The 54 GB left are spread over the 27 days to the reset, which allows 2 GB a day.
    EXPECT_EQ(forecast.budget(), "Расход — около 1,0 ГБ в день\nМожно тратить до 2,0 ГБ в день");
}

TEST_F(TrafficFigures, TheRecentWeekIsSevenTimesTwentyFourHoursAlsoAcrossAClockChange)
{
    // 26 October has 25 hours, so a week before the 30th began at one in the morning of the 23rd.
    DaySeries reported = daySeries({}, {2025, 10, 1}, {2025, 10, 29});
    // The large day starts an hour before the week does and must not count. If it did, the rate
    // would be (6 + 8) / 7 = 2 GB a day instead of 1.
    for (auto& entry : reported)
        entry.bytes = entry.day == QDate(2025, 10, 23) ? 8 * kGb : kGb;
    const auto forecast = *computeTrafficForecast(
        reported, {.refillDate = at(11, 20, 12), .used = 40 * kGb, .total = 100 * kGb}, at(10, 30, 12));
    EXPECT_DOUBLE_EQ(forecast.dailyRate, double(kGb));
}

}  // namespace
}  // namespace kivo
