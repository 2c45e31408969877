#include "app/base/url.h"
#include "app/net/default_routes.h"
#include "app/net/name_resolution.h"
#include "app/platform/system_tools.h"
#include "common/operator_profile.h"
#include "tests/fakes/platform/fake_platform.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

QString textOf(const std::optional<IpAddress>& address)
{
    return address ? address->toString() : "none";
}

class Addresses : public testing::Test, public FakePlatform {
protected:
    void serveSecondResolver()
    {
        network.serve(Url::of(operator_profile::kDnsOverHttpsUrls[1]).host, [](const auto&) {
            return FakeNetwork::Reply{R"({"Answer":[7,{"type":5,"data":"203.0.113.1"},{"type":1,"data":"0.1.2.3"},
                                                    {"type":1,"data":"203.0.113.9"}]})"};
        });
    }
};

TEST_F(Addresses, HttpsResolversJoinOnlyWhenTheSystemIsSlowOrUseless)
{
    serveSecondResolver();
    network.dns = {{"good.test", {"2001:db8::1", "203.0.113.5"}}, {"faked.test", {"198.18.0.4"}}};

    EXPECT_EQ(textOf(clock.await(resolveHost(network, "good.test"))), "203.0.113.5");
    EXPECT_EQ(clock.await(resolveAllStaggered(network, "good.test")).size(), 2);
    clock.advance(1s);
    EXPECT_TRUE(network.dials.isEmpty());

    const Stopwatch stopwatch;
    EXPECT_EQ(textOf(clock.await(resolveHost(network, "faked.test"))), "203.0.113.9");
    EXPECT_EQ(stopwatch.elapsed(), 0s);
    network.dnsLatency = 1min;
    EXPECT_EQ(textOf(clock.await(resolveHost(network, "good.test"))), "203.0.113.9");
    EXPECT_EQ(stopwatch.elapsed(), 400ms);
}

TEST_F(Addresses, ResolvingGivesUpAfterEightSeconds)
{
    network.dnsLatency = 1min;
    EXPECT_EQ(textOf(clock.await(resolveHost(network, "slow.test"))), "none");
    EXPECT_EQ(clock.steady(), 8s);
}

TEST_F(Addresses, OutsideAddressSkipsTunnelsAndTakesOnLinkRoutesOnlyAsALastResort)
{
    network.adapters.append({"WireGuard", {*IpAddress::parse(u"10.8.0.2")}});
    const QByteArray tunnels = "  0.0.0.0    0.0.0.0   10.8.0.1      10.8.0.2      1\r\n"
                               "  0.0.0.0    0.0.0.0   On-link       172.19.77.1   0\r\n"
                               "  0.0.0.0    0.0.0.0   198.18.0.2    198.18.0.1    0\r\n"
                               "  0.0.0.0  128.0.0.0   10.9.0.1      10.9.0.2      0\r\n";
    const QByteArray modem = "  0.0.0.0    0.0.0.0   En vínculo    100.64.0.7    5\r\n";
    const QByteArray cards = "  0.0.0.0    0.0.0.0   192.168.1.1   192.168.1.10  25\r\n"
                             "  0.0.0.0    0.0.0.0   192.168.2.1   192.168.2.10  25\r\n"
                             "Persistent Routes:\r\n  0.0.0.0    0.0.0.0   192.168.3.1   1\r\n";
    const auto outside = [&](const QByteArray& table, OnLinkRoutes onLink) {
        processes.install("route", table);
        return textOf(clock.await(findOutsideAddress(platform, onLink)));
    };
    EXPECT_EQ(outside(tunnels + modem + cards, OnLinkRoutes::asLastResort), "192.168.1.10");
    EXPECT_EQ(outside(tunnels + modem, OnLinkRoutes::asLastResort), "100.64.0.7");
    EXPECT_EQ(outside(tunnels + modem, OnLinkRoutes::skip), "none");
}

TEST_F(Addresses, AHangingRouteProgramIsKilled)
{
    processes.install("route", [](auto&) {});
    EXPECT_EQ(textOf(clock.await(findOutsideAddress(platform))), "none");
    EXPECT_EQ(processes.runs("route").first()->command.program, R"(C:\Windows\System32\route.exe)");
    EXPECT_TRUE(processes.running("route").isEmpty());
}

}  // namespace
}  // namespace kivo
