/*
 * Tests when update checks run, which source answers them and what becomes of their results. A
 * check may reach the manifest by the mirror, by the update host directly, by its bare address or
 * through a connected server. The tests shape the fake sites and the network's reach, move the
 * fake clock, then read the found version and the log. The log matters because failed attempts and
 * dropped results are otherwise invisible.
 */
#include "common/operator_profile.h"
#include "tests/fakes/update/update_world.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct UpdateCheck : testing::Test, UpdateWorld {
    QString foundVersion() const { return updater.found() ? updater.found()->version : "none"; }
    // Counts finished checks. The first message is logged even when a newer version was found, and
    // a check whose result is dropped logs neither.
    qsizetype checks() const { return log.count("update: latest") + log.count("update: check failed"); }
};

TEST_F(UpdateCheck, RunsAfterTwentySecondsAndThenDailyButOnlyForAShownWindow)
{
    updater.scheduleFirstUpdateCheck();
    clock.advance(19s);
    EXPECT_EQ(checks(), 0);
    clock.advance(1s);
    EXPECT_EQ(foundVersion(), "9.1");
    EXPECT_TRUE(network.requests.first().headers.value("user-agent").startsWith("KivoVPN/"));

    state.setWindowShown(false);
    clock.advance(72h);
    EXPECT_EQ(checks(), 1);
    // The check is long overdue, so the first showing starts it at once. The second comes two
    // minutes later and must not start another.
    for (const bool shown : {true, false, true}) {
        state.setWindowShown(shown);
        clock.advance(1min);
    }
    EXPECT_EQ(checks(), 2);
}

TEST_F(UpdateCheck, FailureReportsTheFirstErrorIsRetriedAndIsShownOnlyWhenAskedFor)
{
    mirror.clear();
    // The host answers, but with a page instead of a manifest. The mirror failed earlier with 404,
    // and that first error is the one reported for the whole check.
    own["/windows.json"] = {"<html>"};
    updater.scheduleFirstUpdateCheck();
    clock.advance(20s);
    EXPECT_TRUE(log.contains("no answer by direct: no version manifest from update.kivo.test"));
    EXPECT_TRUE(log.contains("update: check failed: HTTP 404"));
    EXPECT_EQ(updater.notice(), "");

    clock.await(updater.checkForUpdate(Updater::Check::manual));
    EXPECT_EQ(updater.notice(), "Не удалось проверить обновления");

    publish("9.1");
    // After a failure the next attempt comes within ten minutes rather than a day, and its success
    // also clears the notice.
    clock.advance(10min);
    EXPECT_EQ(foundVersion(), "9.1");
    EXPECT_EQ(updater.notice(), "");
}

TEST_F(UpdateCheck, MirrorWithNothingNewIsConfirmedByTheHost)
{
    // Kept from before publishing, this copy of the host still offers 9.1, while the mirror will
    // go on naming the current version.
    const Site newer = own;
    publish(Updater::currentVersion());
    check();
    EXPECT_EQ(foundVersion(), "none");

    own.clear();
    check();
    EXPECT_TRUE(log.contains("update: the server did not confirm the mirror: HTTP 404"));
    // A missing confirmation is logged but does not turn the mirror's answer into a failure.
    EXPECT_EQ(log.count("check failed"), 0);

    own = newer;
    // The mirror lags behind, and the host's newer answer wins. Without the confirmation a stale
    // mirror would hide the update.
    check();
    EXPECT_EQ(foundVersion(), "9.1");
}

TEST_F(UpdateCheck, HostWhoseNameIsBlockedIsReachedByAddress)
{
    mirror.clear();
    network.reach = [](const FakeNetwork::Dial& dial) {
        using Reach = FakeNetwork::Reach;
        // Everything called by name refuses, the mirror included, so only the bare address can
        // deliver the manifest.
        return Reach{dial.host == operator_profile::kUpdateAddress ? Reach::open : Reach::refused};
    };
    check();
    EXPECT_EQ(foundVersion(), "9.1");
    EXPECT_EQ(network.dials.size(), 3) << "the mirror is not asked twice";
}

TEST_F(UpdateCheck, SourcesStartThreeSecondsApartAndAServerThatAnsweredGoesFirst)
{
    host.corePort = 1080;
    network.reach = [](const FakeNetwork::Dial& dial) {
        using Reach = FakeNetwork::Reach;
        // Only the way through the connected server opens. The others stay silent instead of
        // refusing, so nothing but the waiting time moves the check on.
        return Reach{dial.proxyPort || dial.port == 1080 ? Reach::open : Reach::silent};
    };
    const Stopwatch watch;
    check();
    // The sources start at 0, 3 and 6 seconds, and the third answers at once. The second check
    // adds no time because it begins with that server.
    EXPECT_EQ(watch.elapsed(), 6s);
    check();
    EXPECT_EQ(watch.elapsed(), 6s);
    EXPECT_EQ(log.count("update: answered by server"), 2);
    clock.advance(1min);
    EXPECT_EQ(log.count("no answer by mirror"), 1) << "no source starts after the race is won";
}

TEST_F(UpdateCheck, ChannelSwitchDropsTheRunningChecksResultAndAsksAgain)
{
    publish("9.2", "windows-beta.json");
    mirror["/windows.json"].delay = 1s;
    spawn(updater.checkForUpdate());
    // The stable manifest is still on its way, so its answer must not be taken for the beta
    // channel. Only the repeated check is counted.
    settings.set(&Settings::betaUpdates, true);
    clock.advance(2s);
    EXPECT_EQ(foundVersion(), "9.2");
    EXPECT_EQ(checks(), 1);

    spawn(updater.downloadUpdate(Updater::Then::keep));
    updater.setBetaUpdates(false);
    clock.settle();
    EXPECT_EQ(foundVersion(), "9.2") << "a running download keeps its version";
}

}  // namespace
}  // namespace kivo
