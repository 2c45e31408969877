#include "tests/fakes/engine/test_engine.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct WatchdogTest : testing::Test, TestEngine {
    WatchdogTest()
    {
        servers.choice.selectServer(server(0));
        toggle();
    }

    /// How long the watchdog takes to act.
    std::optional<Duration> reconnectsAfter(Duration limit)
    {
        const qsizetype starts = log.count("vpn: start ");
        const Stopwatch waited;
        const bool acted = clock.advanceUntil([&] { return log.count("vpn: start ") > starts; }, limit);
        return acted ? std::optional(waited.elapsed()) : std::nullopt;
    }

    void moveTo(const QString& address) { network.adapters[0].addresses = {*IpAddress::parse(address)}; }

    void drop()
    {
        state.setWindowShown(false);
        silentServers = {server(0).address};
        ASSERT_TRUE(reaches(VpnStatus::disconnected));
    }
};

TEST_F(WatchdogTest, ADeadCoreIsReplacedAtTheNextTickWhosePeriodFollowsTheWindow)
{
    killCore();
    EXPECT_EQ(reconnectsAfter(1h), 5s);
    state.setWindowShown(false);
    service.crash();
    EXPECT_EQ(reconnectsAfter(1h), 30s);
    state.setBatterySaver(true);
    killCore();
    EXPECT_EQ(reconnectsAfter(1h), 60s);
    EXPECT_EQ(connection.status(), VpnStatus::connected);
}

TEST_F(WatchdogTest, ItTakesTwoSilentExitChecksInARowOrOneAfterASleep)
{
    silentServers = {server(0).address};
    EXPECT_FALSE(reconnectsAfter(50s));
    silentServers.clear();
    EXPECT_FALSE(reconnectsAfter(30s));
    silentServers = {server(0).address};
    EXPECT_FALSE(reconnectsAfter(30s));
    EXPECT_TRUE(reconnectsAfter(30s));

    silentServers.clear();
    ASSERT_TRUE(reaches(VpnStatus::connected));
    silentServers = {server(0).address};
    clock.jump(10min);
    EXPECT_TRUE(reconnectsAfter(15s));
    EXPECT_TRUE(log.contains("vpn: woke up"));
}

TEST_F(WatchdogTest, AHiddenAppLeavesTheTunnelAloneWhileThereIsNoNetwork)
{
    state.setWindowShown(false);
    online = false;
    EXPECT_FALSE(reconnectsAfter(10min));
    online = true;
    forcedExit = "203.0.113.200";
    EXPECT_FALSE(reconnectsAfter(1min));
    EXPECT_EQ(connection.exitInfo()->ip, "203.0.113.200");
}

TEST_F(WatchdogTest, ALostAddressResetsTheConnectionsButNotTwiceInARow)
{
    const auto since = connection.connectedAt();
    clock.advance(5s);
    network.adapters.append({"Wi-Fi", {*IpAddress::parse(u"169.254.0.9")}});
    EXPECT_FALSE(reconnectsAfter(5s));
    network.adapters.removeLast();
    EXPECT_FALSE(reconnectsAfter(5s));

    moveTo("192.168.2.10");
    EXPECT_TRUE(reconnectsAfter(5s));
    EXPECT_EQ(connection.connectedAt(), since);
    clock.advance(5s);
    moveTo("192.168.3.10");
    EXPECT_FALSE(reconnectsAfter(1min));
}

TEST_F(WatchdogTest, AfterADropItTriesSixTimesAndThenOnlyForAReason)
{
    drop();
    EXPECT_EQ(reconnectsAfter(1h), 300s);
    clock.advance(2h);
    EXPECT_EQ(log.count("vpn: trying again after"), 6);

    online = false;
    clock.advance(1min);
    online = true;
    EXPECT_TRUE(reconnectsAfter(30s));
    ASSERT_TRUE(reaches(VpnStatus::disconnected));

    silentServers.clear();
    moveTo("192.168.2.10");
    EXPECT_TRUE(reaches(VpnStatus::connected, 30s));
}

TEST_F(WatchdogTest, ADisconnectEndsTheListening)
{
    drop();
    clock.await(connection.disconnect());
    EXPECT_FALSE(reconnectsAfter(1h));
}

}  // namespace
}  // namespace kivo
