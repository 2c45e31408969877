/*
 * Runs the whole application over fake services to test startup, shutdown, import and reset. Tests
 * fill `stored` before the start, because that is what the application loads, then let the fake
 * clock run and inspect settings, connection state and the commands sent to the service. Several
 * depend on acting while a start or request is still under way.
 */
#include "app/controller/settings_transfer.h"
#include "app/core/settings_export.h"
#include "tests/fakes/controller/test_app.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

QString cachedServers()
{
    // A separate application downloads the list, so the cache has the form the program itself
    // writes.
    TestApp earlier;
    earlier.startSubscribed();
    return earlier.app.settings.serversCache.value();
}

class Startup : public testing::Test, public TestApp {};

TEST(StartupRefresh, TheWindowsFirstActivationDownloadsNothingMore)
{
    for (const bool cached : {false, true}) {
        TestApp run;
        if (cached) {
            run.stored.serversCache = cachedServers();
            run.stored.vpnOn = true;
        }
        // The shell shows the window at the first notice after the settings are read, and Windows then activates it.
        QObject::connect(&run.app.state, &AppState::changed, [&run, shown = false]() mutable {
            if (shown || !run.app.state.settingsLoaded())
                return;
            // Set before the tick, so that a notice sent from within it cannot cause a second one.
            shown = true;
            run.app.accountWatch.periodicRefreshTick();
        });
        run.startSubscribed();
        EXPECT_EQ(run.host.downloads(), 1) << cached;
        EXPECT_FALSE(run.app.servers.subscription.subscriptionBusy());
    }
}

TEST(ResumeMark, ConnectsOnlyWhileFreshAndCountsOnce)
{
    // The mark counts for less than 600 s, and one from the future does not count. It is cleared
    // in all three cases, so a later start cannot use it again.
    for (const auto& [age, resumes] : {std::pair{599s, true}, {600s, false}, {-60s, false}}) {
        TestApp run;
        run.stored.resumeAt = now() - age;
        run.startSubscribed();
        EXPECT_EQ(run.app.connection.status() == VpnStatus::connected, resumes) << age;
        EXPECT_FALSE(run.app.settings.resumeAt);
    }
}

TEST_F(Startup, SilentSubscriptionHostDelaysTheAutomaticConnectByEightSecondsOnly)
{
    stored.serversCache = cachedServers();
    stored.vpnOn = true;
    // Longer than the whole test, so the connection must come from the cached list.
    host.delay = 1h;
    const Stopwatch sinceStart;

    startSubscribed();

    EXPECT_EQ(app.connection.status(), VpnStatus::connected);
    EXPECT_GE(sinceStart.elapsed(), 8s);
    EXPECT_LT(sinceStart.elapsed(), 20s);

    // The refresh that was given up must be made up for later without user action.
    host.delay = {};
    EXPECT_TRUE(
        clock.advanceUntil([&] { return app.servers.subscription.lastSubscriptionRefresh().has_value(); }, 6min));
}

TEST_F(Startup, PendingConnectCanBeCancelled)
{
    stored.vpnOn = true;
    host.delay = 5s;
    // Scheduled beforehand because `startSubscribed()` moves the clock itself. At 2 s the host,
    // which needs 5 s, has not answered, so the connect is still pending.
    clock.schedule(2s, [&] {
        EXPECT_EQ(app.connection.effectiveStatus(), VpnStatus::connecting);
        spawn(app.connection.toggleConnection());
    });

    startSubscribed();

    EXPECT_EQ(app.connection.effectiveStatus(), VpnStatus::disconnected);
    EXPECT_FALSE(coreRuns());
}

TEST_F(Startup, QuitDuringATokenRotationKeepsTheSignIn)
{
    startSignedIn();
    clock.advance(1min);
    // Shutdown begins 1 s into a 2 s exchange. The cabinet may already have replaced the token, so
    // the settings must end up with one it accepts.
    cabinet.delay = 2s;
    spawn(app.account.refreshAccount());
    clock.advance(1s);

    clock.await(shutDown(app));

    EXPECT_TRUE(cabinet.accepts(app.settings.cabinetRefresh));
}

TEST_F(Startup, ImportReconnectsOnceAndOnlyForSplitSettings)
{
    stored.vpnOn = true;
    startSubscribed();
    const Json file = Json::parse(R"({"kivovpn-settings": 1, "sections": {"interface": {"showGraph": true},
        "split": {"userRules": [{"value": "ads.test", "action": "block"}]}}})");

    // The counts are cumulative: 1 is the automatic connect, which the interface import leaves
    // alone, and 2 adds the reconnect after the split import.
    for (const auto& [section, starts] : {std::pair{"interface", 1}, {"split", 2}}) {
        EXPECT_TRUE(importSettingsSections(app, file, {section}));
        clock.advance(20s);
        EXPECT_EQ(service.commands().filter("START").size(), starts);
    }
    EXPECT_TRUE(app.settings.showGraph);
    EXPECT_NE(document().dump().find("ads.test"), std::string::npos);
}

TEST_F(Startup, ImportOfRulesOfAnotherKindChangesNothing)
{
    stored.userRules = {{.value = "ads.test", .action = RuleAction::block}};
    startSubscribed();
    // A string stands where a list belongs. The import must check this before it changes anything,
    // so the existing rule survives.
    const Json file = Json::parse(R"({"kivovpn-settings": 1, "sections": {"split": {"userRules": "tracker.test"}}})");

    EXPECT_FALSE(importSettingsSections(app, file, {kSplitSection}));
    EXPECT_EQ(app.settings.userRules, stored.userRules);
    EXPECT_TRUE(log.contains("settings: import refused: userRules: wrong kind of value"));
}

TEST_F(Startup, ResetLiftsTheBlockAndKeepsTheAccountUnlessAsked)
{
    stored.vpnOn = stored.killSwitch = true;
    stored.selectedAuto = "Fast";
    stored.windowSize = QSizeF(900, 700);
    startSignedIn();
    // Without the block in force, the check after the reset would prove nothing.
    ASSERT_TRUE(service.killSwitchOn);

    clock.await(resetSettings(app, AccountOnReset::keep));

    EXPECT_FALSE(service.killSwitchOn || coreRuns() || app.settings.vpnOn || app.settings.selectedAuto);
    // The cast compares only the `Preferences` part, leaving out account data, which the first
    // reset must keep.
    EXPECT_TRUE(static_cast<Preferences>(app.settings) == Preferences());
    EXPECT_TRUE(app.settings.signedIn() && app.settings.subscriptionUrl);

    clock.await(resetSettings(app, AccountOnReset::signOut));
    EXPECT_FALSE(app.settings.signedIn() || app.settings.subscriptionUrl);
}

}  // namespace
}  // namespace kivo
