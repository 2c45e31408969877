/*
 * Drives the account services against a fake cabinet and a fake subscription host, with time moved
 * through `clock`. Each test starts signed in, sets the answers, delays or failures of the fakes,
 * and then runs a refresh, a call, a sign-out or a watch. The results are read from the live
 * settings, from the stored copy, from the log and from the requests that the fakes have counted.
 * Those counts matter as much as the values, since many tests are about how often something is
 * asked.
 */
#include "tests/fakes/account/test_account.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

const QString kRefresh = "POST auth/refresh";
const QString kDays = "GET app/traffic/days?days=90";

struct SignedIn : TestAccount, testing::Test {
    SignedIn() { cabinet.signIn(settings); }
    // Runs after every test body, so a log line with "secret" in it fails whichever test wrote it.
    ~SignedIn() override { EXPECT_FALSE(log.contains("secret")); }

    void refresh()
    {
        clock.await(services.account.refreshAccount());
        clock.settle();
    }

    Task<CabinetAnswer> call() { return services.cabinetCalls.runCabinetCall(CabinetRequest::get("referral")); }
    // `end` is an offset in seconds, so going from 0 to 1 is the smallest change of term that a
    // check can see.
    void setTerm(int end) { host.headers["subscription-userinfo"] = QString("expire=%1").arg(1'800'000'000 + end); }
    // A reference into the prepared answer: changes made through it show in the next reply.
    Json& subscription() { return cabinet.answers["GET subscription"]["subscription"]; }

    AccountWatch& watch = services.accountWatch;
};

TEST_F(SignedIn, CallsTakeTurnsAndEachUsesTheTokenThatTheLastOneLeft)
{
    cabinet.delay = 1s;
    cabinet.breakOff("GET referral", 1);
    auto first = call();
    auto second = call();
    // The second call is awaited first: it can finish only after the first has ended, and the
    // first one's broken request must not stop it.
    EXPECT_EQ(clock.await(std::move(second)).status, 200);
    EXPECT_THROW(clock.await(std::move(first)), CabinetOfflineError);

    // Without turns the two refreshes would stand side by side in this list. The check after it
    // shows that the token stored last is one the cabinet still takes.
    EXPECT_EQ(cabinet.asked, QStringList({kRefresh, "GET referral", kRefresh, "GET referral"}));
    EXPECT_TRUE(cabinet.accepts(storedSettings().cabinetRefresh));
}

TEST_F(SignedIn, ASignOutWinsOverTheCallsUnderWay)
{
    cabinet.delay = 1s;
    spawn(services.account.refreshAccount());
    auto queued = call();
    // Halfway through the one-second reply, the refresh is still waiting for its answer and the
    // call is queued behind it when the sign-out arrives.
    clock.advance(500ms);
    clock.await(services.account.signOut());

    EXPECT_THROW(clock.await(std::move(queued)), SignInExpiredError);
    EXPECT_FALSE(settings.signedIn() || settings.account || settings.subscriptionUrl);
}

TEST_F(SignedIn, SigningOutRevokesTheTokenAndForgetsEverything)
{
    subscribe();
    refresh();
    clock.await(services.trafficDays.refreshTrafficDays());
    // Copied before the sign-out clears it, so that the cabinet can be asked afterwards whether it
    // still accepts this token.
    const auto token = settings.cabinetRefresh;
    clock.await(services.account.signOut());

    const SettingsValues stored = storedSettings();
    EXPECT_FALSE(stored.signedIn() || stored.subscriptionUrl || cabinet.accepts(token));
    EXPECT_FALSE(settings.devices || settings.devicesKnown || settings.trafficDaysAt);
    EXPECT_TRUE(servers.catalog.servers().isEmpty());
    EXPECT_EQ(vpn.asked, "disconnectForGood");
}

TEST_F(SignedIn, OnlyARejectionInTheCabinetsOwnWordsEndsTheSignIn)
{
    // None of these is a clear rejection: a 401 without a body, a server error that does carry a
    // detail, and a success with no new refresh token. Each must leave the sign-in alone and log
    // one failure, hence the 3 below.
    const std::pair<int, Json> harmless[] = {{401, nullptr}, {500, {{"detail", "x"}}}, {200, {{"access_token", "a"}}}};
    for (const auto& [status, body] : harmless) {
        cabinet.reply(kRefresh, status, body);
        refresh();
        EXPECT_TRUE(cabinet.accepts(settings.cabinetRefresh)) << status;
    }
    EXPECT_EQ(log.count("cabinet: refresh failed: "), 3);

    cabinet.reply(kRefresh, 403, {{"detail", "Revoked"}});
    refresh();
    EXPECT_FALSE(settings.signedIn() || settings.account);
    // Unlike a sign-out, a rejected token leaves the subscription link stored and the VPN
    // untouched.
    EXPECT_EQ(storedSettings().subscriptionUrl, host.link());
    EXPECT_EQ(vpn.asked, "");
}

TEST_F(SignedIn, ALateRejectionOfAnOldTokenLeavesANewerSignInAlone)
{
    settings.cabinetRefresh = "old";
    cabinet.delay = 5s;
    spawn(services.account.refreshAccount());
    // The request with the old token is still under way at 1 s, when the new sign-in takes place;
    // its answer is due at 5 s and must not clear the new token.
    clock.advance(1s);
    cabinet.signIn(settings);
    clock.advance(10s);
    EXPECT_TRUE(cabinet.accepts(settings.cabinetRefresh));
}

TEST_F(SignedIn, ARefreshReadsTheTariffTheDevicesAndTheContacts)
{
    subscription().update({{"tariff_name", ""}, {"is_trial", true}, {"id", "7"}, {"requires_tariff_selection", true}});
    cabinet.reply("GET subscription/devices", 200, {1, 2, 3});
    cabinet.answers["GET auth/me"] = {
        {"email", "new@x.test"}, {"telegram_id", 5}, {"username", " "}, {"first_name", "Ann"}};
    cabinet.breakOff("GET subscription", 2);
    refresh();

    // An empty tariff name on a trial becomes "Пробный", three listed devices count as 3, the
    // blank user name becomes nothing and the id "7" is read from text. The subscription values
    // arrive although that request breaks off twice.
    const AccountSession expected{
        host.link(), *settings.cabinetRefresh, "Пробный", 5, 3, false, true, "new@x.test", {}, "Ann", 7, true};
    EXPECT_EQ(settings.account, expected);
}

TEST_F(SignedIn, WhatTheCabinetDoesNotTellStaysAndTheDeviceCountIsAskedForOnceMore)
{
    settings.account->devicesUsed = 2;
    cabinet.reply("GET subscription/devices", 500);
    cabinet.reply("GET auth/me", 401);
    refresh();
    EXPECT_EQ(settings.account->devicesUsed, 2);
    EXPECT_EQ(settings.account->email, FakeCabinet::kEmail);

    // One token refresh belongs to the call above and one to the later retry; five minutes leave
    // room to notice a third.
    clock.advance(5min);
    EXPECT_EQ(cabinet.count(kRefresh), 2);
}

TEST_F(SignedIn, TheAccountsNewLinkIsFollowedOnlyOnOurOwnHost)
{
    // The foreign link ends in "secret", so the fixture's final check also proves that the log
    // does not quote it.
    subscription()["subscription_url"] = "https://elsewhere.test/secret";
    refresh();
    EXPECT_EQ(settings.subscriptionUrl, host.link());
    EXPECT_TRUE(log.contains("cabinet: the new subscription link is not ours"));

    subscription()["subscription_url"] = host.link("moved");
    host.delay = 1s;
    clock.await(servers.subscription.refreshSubscription());
    EXPECT_EQ(storedSettings().subscriptionUrl, host.link("moved"));
    EXPECT_EQ(host.downloads(), 2);
}

TEST_F(SignedIn, APaymentIsSeenWithinTenSecondsAndEndsTheWait)
{
    setTerm(0);
    subscribe();
    watch.startPaymentWait();
    // For 45 seconds the term stays the same, so the added server must not show up: the checks
    // look at the term and do not reload the list.
    clock.advance(35s);
    host.addServer("Oslo");
    clock.advance(10s);
    EXPECT_EQ(servers.catalog.servers().size(), 3);

    setTerm(1);
    clock.advance(10s);
    EXPECT_EQ(servers.catalog.servers().size(), 4);
    EXPECT_EQ(cabinet.count("GET subscription"), 1);
    const auto downloads = host.downloads();
    // The wait ended with the new term, so another minute brings no download.
    clock.advance(1min);
    EXPECT_EQ(host.downloads(), downloads);
}

TEST_F(SignedIn, ATermCheckThatFailsSaysWhyInTheLog)
{
    subscribe();
    host.status = 500;
    watch.startPaymentWait();
    clock.advance(10s);
    EXPECT_EQ(log.count("sub: asking for the term failed: Сервер подписки ответил 500"), 1);
}

TEST_F(SignedIn, AHiddenWindowDownloadsNothingUntilThePaymentWaitRunsOut)
{
    watch.startPaymentWait();
    watch.periodicRefreshTick();
    clock.advance(4s);
    watch.periodicRefreshTick();
    state.setWindowShown(false);
    // Sixteen minutes is past the end of the wait, which the log line confirms.
    clock.advance(16min);
    EXPECT_EQ(host.downloads(), 1);
    EXPECT_EQ(log.count("sub: no payment seen, stopped waiting"), 1);
}

TEST_F(SignedIn, ATermCheckThatASignOutOvertakesIsDropped)
{
    host.delay = 2s;
    watch.periodicRefreshTick();
    clock.await(services.account.signOut());
    clock.advance(10s);
    // The check did reach the host, but its answer came after the sign-out and must not fill the
    // catalog again.
    EXPECT_EQ(host.downloads(), 1);
    EXPECT_TRUE(servers.catalog.servers().isEmpty());
}

TEST_F(SignedIn, ComingBackToTheWindowRenewsAnOldList)
{
    subscribe();
    host.addServer("Oslo");
    // The age counts from the last load, not from when the window was hidden: after 59 minutes the
    // list is kept, and 2 more make it 61, enough to load the fourth server.
    for (const auto& [away, listed] : {std::pair{59min, 3}, {2min, 4}}) {
        state.setWindowShown(false);
        clock.advance(away);
        state.setWindowShown(true);
        clock.settle();
        EXPECT_EQ(servers.catalog.servers().size(), listed);
    }
}

TEST_F(SignedIn, AWatchedAccountIsRefreshedAtMostEveryFifteenSecondsForFifteenMinutes)
{
    subscribe();
    watch.watchAccountChanges();
    for (Duration passed{}; passed < 20min; passed += 5s) {
        watch.periodicRefreshTick();
        clock.advance(5s);
    }
    // The ticks come every 5 seconds for 20 minutes, 240 in all. One refresh per 15 seconds over
    // 15 minutes gives 60, and the last 5 minutes add none.
    EXPECT_EQ(cabinet.count("GET subscription"), 60);
}

TEST_F(SignedIn, TrafficByDayIsFetchedOnceADayAndRetriedAfterTenMinutes)
{
    const auto fetchAfter = [this](Duration pause) {
        clock.advance(pause);
        clock.await(services.trafficDays.refreshTrafficDays());
        return cabinet.count(kDays);
    };
    // Starts at local midnight, so that the pauses below fall on known sides of a day change: the
    // success comes at 00:10, the check after 23 hours at 23:10 on the same day, and the one an
    // hour later at 00:10 on the next.
    clock.advance(startOfDay(localDate(now()).addDays(1)) - now());
    cabinet.reply(kDays, 404, nullptr, 1);
    cabinet.answers[kDays] = Json::parse(R"({"days": [{"date": "2025-06-03T10:00:00", "bytes": "1024"},
                                                      {"date": "soon"}, {"date": "2025-06-01"}]})");
    EXPECT_EQ(fetchAfter(0s), 1);
    EXPECT_EQ(services.trafficDays.trafficDaysError(), "Статистика по дням пока недоступна");
    EXPECT_EQ(fetchAfter(599s), 1);
    EXPECT_EQ(fetchAfter(1s), 2);
    EXPECT_FALSE(services.trafficDays.trafficDaysError());
    // The entry with an unreadable date is dropped, a missing byte count becomes 0, a count given
    // as text is read, and the days are put in order.
    EXPECT_EQ(storedSettings().trafficDays, QList<TrafficDay>({{{2025, 6, 1}, 0}, {{2025, 6, 3}, 1024}}));
    EXPECT_EQ(fetchAfter(23h), 2);
    EXPECT_EQ(fetchAfter(1h), 3);
}

TEST_F(SignedIn, TrafficByDayKeepsTheNewestThousandDays)
{
    Json days = Json::array();
    for (int n = 0; n < 1200; ++n)
        days.push_back({{"date", QDate(2020, 1, 1).addDays(n).toString(Qt::ISODate)}, {"bytes", n}});
    cabinet.answers[kDays] = {{"days", days}};
    clock.await(services.trafficDays.refreshTrafficDays());

    const auto stored = storedSettings().trafficDays;
    EXPECT_EQ(stored.size(), 1000);
    // Of days 0 to 1199 the first 200 go, so the oldest one kept is day 200.
    EXPECT_EQ(stored.first().day, QDate(2020, 1, 1).addDays(200));
    EXPECT_TRUE(log.contains("cabinet: traffic by days: the oldest 200 days left out"));
}

}  // namespace
}  // namespace kivo
