/*
 * Checks that a route check takes the VPN mode after the name lookup: the mode changes 1 s into a
 * 2 s lookup, and the verdict must show the new one.
 */
#include "app/controller/route_check.h"
#include "tests/fakes/controller/test_app.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(RouteCheck, JudgesBySettingsChangedDuringTheNameLookup)
{
    TestApp run;
    run.stored.mode = VpnMode::proxy;
    run.startSubscribed();
    run.network.dns["site.example"] = {"198.51.100.7"};
    run.network.dnsLatency = 2s;

    auto check = runRouteCheck(run.app, parseRouteCheckInput("site.example").value());
    run.clock.schedule(1s, [&] { run.app.settings.mode = VpnMode::tun; });
    EXPECT_TRUE(run.clock.await(std::move(check)).value().tun);
}

}  // namespace
}  // namespace kivo
