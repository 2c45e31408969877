#include "app/engine/foreign_vpn.h"
#include "common/operator_profile.h"
#include "tests/fakes/engine/test_engine.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

IpAddress ip(const char* text)
{
    return IpAddress::parse(QString(text)).value();
}

TEST(TraceTest, NeedsAnAddressAndTakesAnUnknownCountryForNone)
{
    EXPECT_EQ(parseTrace("ip=1.1.1.1\nip=2.2.2.2\r\nloc=DE\r\n"), (ExitInfo{"2.2.2.2", "DE"}));
    EXPECT_EQ(parseTrace("loc=XX\nip=::1"), (ExitInfo{"::1"}));
    EXPECT_FALSE(parseTrace("ip= \nloc=DE"));
    EXPECT_FALSE(parseTrace("<html>"));
}

TEST(ForeignVpnTest, OnlyATunnelThatCarriesTheTrafficCounts)
{
    const struct {
        const char* name;
        const char* address;
        int metric;
        bool half;
        bool found;
    } cases[] = {
        {"WireGuard", "10.8.0.2", 99, true, true},       {"WireGuard", "10.8.0.2", 25, false, true},
        {"WireGuard", "10.8.0.2", 99, false, false},     {"Ethernet 2", "10.8.0.2", 1, true, false},
        {"Ethernet 2", "198.18.0.1", 1, false, true},    {"KivoVPN 2", "198.18.0.1", 1, false, false},
        {"Some tunnel", "172.19.77.1", 1, false, false},
    };
    for (const auto& [name, address, metric, half, found] : cases) {
        const QList<DefaultRoute> routes = {
            {ip("172.19.77.1"), 0}, {ip("192.168.1.10"), 25}, {ip(address), metric, false, half}};
        EXPECT_EQ(
            findForeignVpnAdapter(routes, {{"Ethernet", {ip("192.168.1.10")}}, {name, {ip(address)}}}).has_value(),
            found)
            << name << ' ' << address << ' ' << metric;
    }
}

struct TunnelChecksTest : testing::Test, TestEngine {
    QString warningAfterConnect()
    {
        clock.await(connection.disconnect());
        toggle();
        clock.settle();
        return connection.bypassWarning().value_or("");
    }
};

TEST_F(TunnelChecksTest, ExitCheckOverlapsItsAttempts)
{
    clock.await(coreRunner.startWithAdapter({server(0)}));
    const auto timeUntilAnswer = [&](QList<FakeNetwork::Reply> replies) {
        network.serve(operator_profile::kTraceHost, [&](const auto&) { return replies.takeFirst(); });
        const Stopwatch stopwatch;
        clock.await(checkExit(network, coreRunner.running()->probePort));
        const Duration taken = stopwatch.elapsed();
        clock.advance(1min);
        EXPECT_EQ(network.openSockets(), 0);
        return taken;
    };
    const FakeNetwork::Reply good{"ip=1.2.3.4"};
    EXPECT_EQ(timeUntilAnswer({good}), 0ms);
    EXPECT_EQ(timeUntilAnswer({FakeNetwork::Reply::never(), {"nonsense"}, good}), 1900ms);
}

TEST_F(TunnelChecksTest, WithoutACoreTheExitIsNotAsked)
{
    clock.await(coreRunner.startWithAdapter({server(0)}));
    clock.await(coreRunner.stopCore());
    for (auto* check : {&fetchExitInfo, &checkExit}) {
        const auto failure = clock.await(failureOf(check(network, coreRunner.probePort())));
        EXPECT_EQ(failure.value().text(), "VPN не подключён");
    }
}

TEST_F(TunnelChecksTest, DirectAddressIsRememberedForHalfAnHour)
{
    DirectAddress direct(network);
    clock.await(direct.detectDirectAddress());
    online = false;
    clock.advance(20min);
    EXPECT_EQ(clock.await(direct.detectDirectAddress()), ip(kHomeAddress));
    clock.advance(20min);
    EXPECT_FALSE(clock.await(direct.detectDirectAddress()));
}

TEST_F(TunnelChecksTest, TrafficAroundTheTunIsReportedWhereTheExitsCanBeCompared)
{
    EXPECT_EQ(warningAfterConnect(), "");
    tunBypassed = true;
    EXPECT_TRUE(warningAfterConnect().startsWith("Трафик компьютера идёт мимо KivoVPN"));

    forcedExit = "2001:db8::1";
    EXPECT_EQ(warningAfterConnect(), "");
    forcedExit.reset();
    connection.applySplitSettings({.appsMode = AppsMode::only, .excludedApps = {"game.exe"}});
    EXPECT_EQ(warningAfterConnect(), "");
}

TEST_F(TunnelChecksTest, AProxyThatAnotherProgramChangesIsReported)
{
    const Registry::Key key{Registry::Root::currentUser,
                            R"(Software\Microsoft\Windows\CurrentVersion\Internet Settings)"};
    settings.mode = VpnMode::proxy;
    state.setWindowShown(false);
    toggle();
    registry.write(key, "ProxyServer", QString("other:1"));
    clock.advance(6min);
    EXPECT_TRUE(connection.bypassWarning().value_or("").contains("прокси другой программы (other:1)"));
    registry.write(key, "ProxyEnable", 0U);
    clock.advance(6min);
    EXPECT_TRUE(connection.bypassWarning().value_or("").startsWith("Системный прокси Windows выключен"));
}

}  // namespace
}  // namespace kivo
