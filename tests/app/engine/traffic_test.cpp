#include "tests/fakes/engine/test_engine.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(CountersTest, OnlyTheTunnelsOutboundsCount)
{
    const QByteArray document = R"({"stats": {"outbound": {"proxy": {"uplink": 1, "downlink": 5000000000},
        "app-1": {"uplink": 2}, "direct": {"uplink": 40, "downlink": 40}}}})";
    EXPECT_EQ(parseCounters(document, {"proxy", "app-1"}), (TrafficCounters{3, 5'000'000'000}));
    EXPECT_FALSE(parseCounters(document, {"other"}));
    EXPECT_FALSE(parseCounters(R"({"stats": []})", {"proxy"}));
}

struct TrafficTest : testing::Test, TestEngine {
    qsizetype samplesIn(Duration time)
    {
        const qsizetype before = speed.downloadSeries().size();
        clock.advance(time);
        return speed.downloadSeries().size() - before;
    }
};

TEST_F(TrafficTest, EveryByteIsCountedOnceWhoeverReadsIt)
{
    toggle();
    carry(100, 500);
    clock.advance(1s);
    state.setWindowShown(false);
    carry(50, 400);
    clock.advance(30s);
    EXPECT_EQ(settings.usageByServer["Amsterdam"], 1050);

    carry(1, 0);
    servers.choice.selectServer(server(1));
    clock.settle();
    carry(2000, 3000);
    toggle();

    const SettingsValues stored = storedSettings();
    EXPECT_EQ(stored.usageByServer, (UsageByServer{{"Amsterdam", 1051}, {"Berlin", 5000}}));
    EXPECT_EQ(stored.usageByDay.value(localDate(now())), stored.usageByServer);
    EXPECT_EQ(stored.shareOwn, 6051);
}

TEST_F(TrafficTest, TheFirstByteOfTheNinetyFirstDayDropsTheOldest)
{
    for (int daysAgo = 1; daysAgo <= 90; ++daysAgo)
        settings.usageByDay[localDate(now()).addDays(-daysAgo)]["Berlin"] = 1;
    toggle();
    carry(1, 0);
    toggle();
    EXPECT_EQ(settings.usageByDay.firstKey(), localDate(now()).addDays(-89));
}

TEST_F(TrafficTest, SpeedIsTheAverageOfTheLastSecondAndNeverNegative)
{
    toggle();
    for (int tick = 0; tick < 8; ++tick) {
        carry(100, tick < 6 ? 0 : 1000);
        clock.advance(250ms);
    }
    EXPECT_EQ(speed.uploadSpeed(), 400);
    EXPECT_EQ(speed.downloadSpeed(), 2000);

    connection.reconnect();
    clock.advance(250ms);
    EXPECT_EQ(speed.downloadSpeed(), 0);
}

TEST_F(TrafficTest, SamplingFollowsTheGraphTheWindowAndTheBattery)
{
    EXPECT_EQ(samplesIn(4s), 0);
    speed.setShowGraph(true);
    speed.setGraphPeriodMs(100);
    EXPECT_EQ(samplesIn(4s), 16);
    state.setBatterySaver(true);
    EXPECT_EQ(samplesIn(4s), 4);
    speed.setGraphPeriodMs(2000);
    EXPECT_EQ(samplesIn(4s), 2);

    clock.advance(2h);
    EXPECT_EQ(speed.uploadSeries().first().time, now() - 1h);
    state.setWindowShown(false);
    clock.advance(4s);
    EXPECT_EQ(speed.uploadSeries().last().time, now() - 4s);
    speed.setShowGraph(false);
    EXPECT_TRUE(speed.uploadSeries().isEmpty());
}

}  // namespace
}  // namespace kivo
