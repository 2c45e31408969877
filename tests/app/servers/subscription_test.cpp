/*
 * Follows a subscription from a pasted link through downloads, storage, restart and sign-out, with
 * the network, host, core and clock faked. setSubscriptionLink() and refreshSubscription()
 * download and apply a list, replaceStoredLink() and forget() change the ground under a running
 * download, and restore() rebuilds the state from the settings. A newer link or a sign-out
 * overtakes a download in flight, whose result must then not be applied; a failed download keeps
 * the old list. A restart is played by a second AppCore on the same platform, which has to load
 * its settings before restore().
 */
#include "app/base/codecs.h"
#include "app/servers/subscription.h"
#include "common/operator_profile.h"
#include "tests/fakes/corecfg/panel.h"
#include "tests/fakes/servers/test_servers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct Subscribing : TestServers, testing::Test {
    // Waits for the pings as well, so that counts read afterwards are final. By default the
    // refresh is forced; refresh({}) asks for an ordinary one, which may skip the download.
    void refresh(RefreshOptions options = {.force = true})
    {
        clock.await(subscription.refreshSubscription(options));
        finishMeasuring();
    }

    // Two configs with the same rule: one for Amsterdam with Helsinki as its spare, and one named
    // Auto with Amsterdam and Berlin as members and Helsinki as fallback. The log sums them up as
    // auto=«Auto» 2+1 rules=1 spares=1 templates=1.
    void offerTemplates()
    {
        const Json routing = R"({"rules": [{"domain": ["a.test"], "outboundTag": "direct"}],
                                 "balancers": [{"tag": "b", "selector": ["proxy"], "fallbackTag": "spare"}]})"_ordered;
        const Json first = outboundTo(host.address(1), "proxy");
        const Json spare = outboundTo(host.address(3), "spare");
        const Json direct = {{"tag", "direct"}, {"protocol", "freedom"}};
        const Json observatory = {{"subjectSelector", Json::array({"proxy"})}};  // The core's fallback needs one.
        host.configs = Json::array({
            panelConfig({first, spare, direct}, {{"routing", routing}, {"observatory", observatory}}),
            panelConfig({first, outboundTo(host.address(2), "proxy-2"), spare, direct},
                        {{"remarks", "Auto"}, {"routing", routing}, {"observatory", observatory}}),
        });
    }

    void reportUsage(qint64 used, Duration left = 24h * 30)
    {
        host.headers["subscription-userinfo"] =
            QString("download=%1; total=100; expire=%2").arg(used).arg(epochMilliseconds(now() + left) / 1000);
    }

    void cabinetRefusesGrant(int status, const char* detail)
    {
        // The stored link is switched without a download, so the list from the earlier link stays
        // in the catalog until a refresh meets the refusal.
        settings.subscriptionUrl = "kivo-grant:g";
        network.serve(operator_profile::kCabinetHost,
                      [=](const auto&) { return FakeNetwork::Reply{json::encode({{"detail", detail}}), status}; });
    }

    qsizetype pingsOf(int number) const
    {
        return std::ranges::count(network.dials, host.address(number), &FakeNetwork::Dial::host);
    }

    Subscription& subscription = servers.subscription;
};

TEST_F(Subscribing, ANewLinkIsStoredWithAllThatTheNextRunNeeds)
{
    offerTemplates();
    reportUsage(5);
    // Space around a pasted link is dropped: the stored link, compared after the restart, is the
    // bare one.
    subscribe(' ' + host.link() + '\n');
    EXPECT_TRUE(log.contains("sub: 3 servers, auto=«Auto» 2+1 rules=1 spares=1 templates=1"));
    EXPECT_FALSE(log.contains("secret-token"));
    EXPECT_FALSE(subscription.subscriptionBusy());

    AppCore nextRun(platform);
    clock.await(nextRun.settings.load());
    Servers restored(nextRun.context, cores);
    auto restoring = restored.subscription.restore();
    EXPECT_FALSE(restoring.isReady()) << "the list's cache is read aside";
    clock.await(std::move(restoring));
    EXPECT_EQ(nextRun.settings.subscriptionUrl, host.link());
    EXPECT_EQ(namesOf(restored.catalog.servers()), "Amsterdam Berlin Helsinki");
    EXPECT_EQ(restored.subscription.subscriptionInfo(), subscription.subscriptionInfo());
    EXPECT_EQ(restored.choice.currentAutoGroup().name, "Auto");
    EXPECT_EQ(restored.choice.spareServerFor(server("Amsterdam"))->name, server("Helsinki").name);
}

TEST_F(Subscribing, LinksThatTheCoreCannotTakeAreLoggedOnceUnlessATemplateStandsIn)
{
    // The core can take neither link, but the template named Covered stands in for the second, so
    // the log line lists Broken alone.
    host.links.append("vless://secret-id@203.0.113.7:443?type=h2#Broken");
    host.links.append("vless://secret-id@203.0.113.8:443?security=xtls#Covered");
    host.configs = Json::array({panelConfig({outboundTo("203.0.113.8", "proxy")}, {{"remarks", "Covered"}})});
    subscribe();
    EXPECT_EQ(log.count("core cannot take"), 1);
    EXPECT_TRUE(log.contains(
        R"(sub: links that the core cannot take: «Broken» (streamSettings.network: "h2" is not a value that the core knows))"));
    EXPECT_FALSE(log.contains("secret-id"));
}

TEST_F(Subscribing, ALinkThatTheCoreCannotTakeRanksLastAndShowsAsNotWorkingBeforeAnyCheck)
{
    host.links.prepend("vless://id@203.0.113.7:443?flow=xtls-rprx-direct#Broken");
    cores.missing = true;  // No check ranks anything.
    subscribe();
    AppCore nextRun(platform);
    clock.await(nextRun.settings.load());
    Servers restored(nextRun.context, cores);
    clock.await(restored.subscription.restore());
    clock.advance(1ms);

    for (Servers* list : {&servers, &restored}) {
        // Even the best ping in the list must not lift a server that the core cannot take, nor be
        // shown for it. The restored list is checked beside the running one, as the mark has to be
        // there right after a restart too.
        list->catalog.setPing("203.0.113.7:443", 1);
        EXPECT_EQ(namesOf(list->choice.autoCandidates()), "Amsterdam Berlin Helsinki Broken");
        const ServerEntry broken = *list->catalog.find("203.0.113.7:443");
        EXPECT_TRUE(list->health.isUnavailable(broken));
        EXPECT_FALSE(list->health.displayedPing(broken));
    }
}

TEST_F(Subscribing, OfTwoServersAtOneEndpointOnlyTheOneThatTheCoreCannotTakeIsMarked)
{
    // Address and port are equal, so a verdict kept by endpoint would mark both servers; it has to
    // belong to the link.
    host.links = {"vless://id@203.0.113.7:443#Good", "vless://id@203.0.113.7:443?type=h2#Broken"};
    subscribe();
    EXPECT_FALSE(servers.health.coreCannotTake(server("Good")));
    EXPECT_TRUE(servers.health.coreCannotTake(server("Broken")));
}

TEST_F(Subscribing, ALinkWithMoreParametersThanTheCacheHoldsIsLeftOutAndTheRestComesBackAtTheNextStart)
{
    QString crowded = "vless://id@203.0.113.7:443?type=tcp";
    // Together with "type" this makes 20001 parameters, one more than the cache holds. arg() fills
    // both places of %1, giving &p0=0, &p1=1 and so on.
    for (int n = 0; n < json::kMaxMembers; ++n)
        crowded += QString("&p%1=%1").arg(n);
    host.links.insert(1, crowded + "#Crowded");
    subscribe();
    EXPECT_TRUE(log.contains("sub: 1 servers left out, as their links hold more than 20000 parameters"));
    EXPECT_TRUE(log.contains("sub: 3 servers"));

    AppCore nextRun(platform);
    clock.await(nextRun.settings.load());
    Servers restored(nextRun.context, cores);
    clock.await(restored.subscription.restore());
    EXPECT_EQ(namesOf(restored.catalog.servers()), "Amsterdam Berlin Helsinki");

    host.links = {crowded + "#Crowded"};
    refresh();
    EXPECT_EQ(state.statusMessage().value_or("").section(u'\n', 0, 0),
              "В подписке нет серверов, с которыми умеет работать приложение");
    EXPECT_EQ(namesOf(servers.catalog.servers()), "Amsterdam Berlin Helsinki");
}

TEST_F(Subscribing, OldAndDamagedCachesGiveWhatCanBeRead)
{
    settings.serversCache = "{";
    clock.await(subscription.restore());
    EXPECT_TRUE(servers.catalog.servers().isEmpty());
    EXPECT_TRUE(log.contains("sub: the cached list was not read: not JSON"));

    QByteArray crowded = R"({"protocol":"vless","name":"c","address":"c","port":443,"uuid":"id","params":{)";
    // Runs one step past the limit to give 20001 members, so this entry is skipped like the bare
    // 5, while "a" and "b" around them are read.
    for (int n = 0; n <= json::kMaxMembers; ++n)
        crowded += (n ? ",\"" : "\"") + QByteArray::number(n) + "\":\"\"";
    const QString entries[] = {json::textForm(serverAt("a").toJson()), "5", crowded + "}}",
                               json::textForm(serverAt("b").toJson())};
    settings.serversCache = R"({"servers":[)" + QStringList(std::begin(entries), std::end(entries)).join(',') + "]}";
    // A group from older settings is taken over: it narrows the automatic choice to "b", and
    // serverTemplates is filled by the restore.
    settings.legacyAutoGroup = AutoGroup{.members = {"b:443"}};
    clock.await(subscription.restore());
    EXPECT_EQ(namesOf(servers.catalog.servers()), "a b");
    EXPECT_EQ(namesOf(servers.choice.autoCandidates()), "b");
    EXPECT_TRUE(settings.serverTemplates);
}

TEST(RefreshFailure, LeavesOneLogLineWithItsReasonWhereverTheDownloadBegan)
{
    using Reply = FakeNetwork::Reply;
    // The 17 MiB body breaks the size limit, and the redirect points back at the subscription
    // link, so following it would never end.
    const std::pair<Reply, QString> faults[] = {
        {{.rawPieces = {"HTTP/1.1 200 OK\r\n\r\n", QByteArray(17 << 20, 'a')}}, "the answer is too large"},
        {{.status = 302, .headers = {{"location", FakeSubscriptionHost::link()}}}, "too many redirects"},
        {{"vless://\xff@a.test:443"}, "the answer is not UTF-8"},
        {{.rawPieces = {"HTTP/1.1 200 OK\r\nno colon\r\n\r\n"}}, "not an answer: "},
    };
    enum class Start { window, background, newLink };
    const std::pair<Start, QString> starts[] = {{Start::window, "sub: refresh failed: "},
                                                {Start::background, "sub: background refresh failed: "},
                                                {Start::newLink, "sub: new link failed: "}};
    for (const auto& [reply, reason] : faults) {
        for (const auto& [start, line] : starts) {
            TestServers world;
            world.subscribe();
            // The handler is replaced after the first subscription has succeeded, so the fault
            // meets a client that already has a list. It holds the reply by reference, which is
            // sound as the reply outlives this world.
            world.network.serve(operator_profile::kSubscriptionHost, [&](const auto&) { return reply; });
            Subscription& subscription = world.servers.subscription;
            if (start == Start::newLink)
                world.clock.await(subscription.setSubscriptionLink(FakeSubscriptionHost::link("other-secret")));
            else
                world.clock.await(
                    subscription.refreshSubscription({.background = start == Start::background, .force = true}));
            EXPECT_TRUE(world.log.contains(line + reason)) << line.toStdString() << reason.toStdString();
            EXPECT_EQ(world.log.count(" failed: " + reason), 1) << line.toStdString() << reason.toStdString();
            EXPECT_FALSE(world.log.contains("secret")) << line.toStdString() << reason.toStdString();
        }
    }
}

TEST_F(Subscribing, ServiceRulesThatAnEarlierVersionStoredAreCheckedAgain)
{
    const Json good = R"({"type": "field", "domain": ["a.test"], "outboundTag": "direct"})"_ordered;
    settings.subRules = {R"({"type": "field", "domain": ["regexp:^a++b"], "outboundTag": "direct"})"_ordered, good};
    clock.await(subscription.restore());
    EXPECT_EQ(settings.subRules, RuleList{good});
    EXPECT_TRUE(log.contains("sub: not taken from templates: service rule 1 (unchecked value)"));
}

TEST_F(Subscribing, AFailedDownloadShowsWhyAndKeepsTheOldSubscription)
{
    subscribe();
    host.headers["x-hwid-max-devices-reached"] = "true";
    EXPECT_EQ(clock.await(subscription.setSubscriptionLink(host.link("other"))), LinkOutcome::failed);
    EXPECT_TRUE(subscription.deviceLimitReached());
    refresh();
    EXPECT_TRUE(state.statusMessage()->endsWith("кабинете или боте."));

    host.headers.clear();
    host.status = 500;
    // A background failure goes to the log alone and leaves the earlier message in place; the same
    // failure of a window refresh replaces it.
    refresh({.background = true, .force = true});
    EXPECT_TRUE(state.statusMessage()->endsWith("кабинете или боте."));
    EXPECT_TRUE(log.contains("sub: background refresh failed: Сервер подписки ответил 500"));
    refresh();
    EXPECT_TRUE(state.statusMessage()->startsWith("Сервер подписки ответил 500\nЕсли ошибка повторится"));

    // The device-limit flag falls once a later refresh fails for another reason, and the link that
    // failed was never stored.
    EXPECT_FALSE(subscription.deviceLimitReached() || subscription.subscriptionBusy());
    EXPECT_EQ(settings.subscriptionUrl, host.link());
    EXPECT_EQ(servers.catalog.servers().size(), 3);
}

TEST_F(Subscribing, ANewLinkOvertakesSlowerDownloads)
{
    subscribe();
    host.delay = 5s;
    spawn(subscription.refreshSubscription({.force = true}));
    auto slow = subscription.setSubscriptionLink(host.link("slow"));
    clock.advance(1s);
    host.addServer("Oslo");
    auto newest = subscription.setSubscriptionLink(host.link("newest"));

    EXPECT_EQ(clock.await(std::move(slow)), LinkOutcome::overtaken);
    EXPECT_TRUE(subscription.subscriptionBusy());
    EXPECT_EQ(clock.await(std::move(newest)), LinkOutcome::applied);
    EXPECT_EQ(settings.subscriptionUrl, host.link("newest"));
    // This line is from the first subscription. Neither the refresh nor the slow link was applied,
    // and the newest list has four servers, Oslo included.
    EXPECT_EQ(log.count("sub: 3 servers"), 1);
}

TEST_F(Subscribing, SigningOutDuringADownloadOrAPassLeavesNothingBehind)
{
    offerTemplates();
    host.headers["profile-update-interval"] = "1";
    subscribe();
    const ServerEntry berlin = server("Berlin");
    servers.choice.selectServer(berlin);
    network.stopServing(berlin.address);
    // At the sign-out, 500 ms on, this ping pass and a download held for 1 s have been started,
    // and the answer has set an hourly refresh. The two hours that follow would bring out anything
    // they still write back.
    spawn(servers.latency.pingAll());
    host.delay = 1s;
    auto download = subscription.setSubscriptionLink(host.link());
    clock.advance(500ms);

    subscription.forget();
    EXPECT_EQ(clock.await(std::move(download)), LinkOutcome::overtaken);
    clock.advance(2h);
    settings.save();
    EXPECT_EQ(settingsDocument(storedSettings()), settingsDocument({}));
    EXPECT_TRUE(servers.catalog.servers().isEmpty() && servers.catalog.templates().isEmpty());
    EXPECT_FALSE(subscription.subscriptionBusy() || subscription.lastSubscriptionRefresh());
    EXPECT_FALSE(servers.health.lastPingFailed(serverAt(berlin.address)));
}

TEST_F(Subscribing, ASupersededDownloadAsksForNothingMore)
{
    offerTemplates();
    const std::function<void()> interruptions[] = {
        [&] { subscription.forget(); },
        [&] { spawn(subscription.setSubscriptionLink(host.link("newer"))); },
    };
    for (const auto& interrupt : interruptions) {
        for (const Duration hold : {1s, 20s}) {  // The answer, and none before the time limit, which tries again.
            host.delay = {};
            subscribe(host.link("older"));
            host.delay = hold;
            auto refreshing = subscription.refreshSubscription({.background = true, .force = true});
            clock.advance(500ms);
            // Marks where the interruption falls: requests after it must concern neither the older
            // link nor a DNS lookup, while those for the newer link are allowed.
            const qsizetype asked = network.requests.size();
            interrupt();
            host.delay = {};
            clock.await(std::move(refreshing));
            clock.advance(1min);

            const auto later = network.requests.sliced(asked);
            EXPECT_FALSE(std::ranges::any_of(later, [](const auto& request) {
                return request.target.contains("older") || request.target.contains("dns") ||
                       request.target.startsWith("/resolve");
            })) << hold.count();
        }
    }
}

TEST_F(Subscribing, TemplatesOutliveAFailedJsonRequestButNotTheirLink)
{
    offerTemplates();
    subscribe();
    // The host now answers 404 for the configs, which does not count as having none: the templates
    // stay while the link is the same. Setting that same link again keeps them too, hence three
    // equal log lines.
    host.configs.reset();
    refresh();
    subscribe();
    EXPECT_EQ(log.count("rules=1 spares=1 templates=1"), 3);

    subscribe(host.link("other"));
    EXPECT_TRUE(log.contains("auto= rules=0 spares=0 templates=0"));
    EXPECT_FALSE(storedSettings().serverTemplates);
}

TEST_F(Subscribing, TemplatesThatCannotBeReadAreLoggedAndTheOldOnesStay)
{
    offerTemplates();
    subscribe();
    QByteArray crowded = "{";
    for (int n = 0; n <= json::kMaxMembers; ++n)
        crowded += (n ? ",\"" : "\"") + QByteArray::number(n) + "\":0";
    // Both limits are exceeded by one: 129 levels against 128, and 20001 members against 20000.
    // Whatever the reason, the one template from before remains.
    const std::pair<QByteArray, QString> answers[] = {
        {QByteArray(129, '[') + QByteArray(129, ']'), "nested deeper than 128 levels"},
        {crowded + '}', "an object of more than 20000 members"},
        {"<html>", "not JSON"},
    };
    for (const auto& [text, why] : answers) {
        host.configsText = text;
        refresh();
        EXPECT_TRUE(log.contains("sub: templates not read: " + why)) << why.toStdString();
        EXPECT_EQ(servers.catalog.templates().templates.size(), 1);
    }
}

TEST_F(Subscribing, ALinkThatTheAccountReplacesMidwayIsDownloadedInItsTurn)
{
    offerTemplates();
    subscribe();
    host.configs.reset();
    host.delay = 1s;
    auto refreshing = subscription.refreshSubscription({.force = true});
    // The refresh is busy with the old link when the replacement comes in. Its answer is thrown
    // away and the same call goes on to the renewed link: three downloads in the test, two lists
    // applied.
    subscription.replaceStoredLink(host.link("renewed"));
    clock.await(std::move(refreshing));

    EXPECT_EQ(host.downloads(), 3);
    EXPECT_EQ(log.count("sub: 3 servers"), 2);
    EXPECT_TRUE(servers.catalog.templates().isEmpty());
    EXPECT_FALSE(subscription.subscriptionBusy());
}

TEST_F(Subscribing, RefreshesInQuickSuccessionDownloadAndPingSparingly)
{
    subscribe();
    refresh({});
    // Right after the first download a refresh neither downloads nor pings; ten seconds later it
    // pings again, still without a download.
    EXPECT_EQ(pingsOf(1), 1);
    clock.advance(10s);
    refresh({});
    EXPECT_EQ(pingsOf(1), 2);
    EXPECT_EQ(host.downloads(), 1);

    clock.advance(20s);
    spawn(subscription.refreshSubscription());
    refresh();
    EXPECT_EQ(host.downloads(), 2);
}

TEST_F(Subscribing, TheAnswersIntervalRefreshesWhileTheWindowIsShownAndPingsNewServersOnly)
{
    host.headers["profile-update-interval"] = "12";
    subscribe();
    host.addServer("Oslo");
    clock.advance(12h + 5s);
    EXPECT_EQ(host.downloads(), 2);
    EXPECT_EQ(pingsOf(1), 1);
    EXPECT_TRUE(server("Amsterdam").ping && server("Oslo").ping);

    int plainShowings = 0;
    QObject::connect(&subscription, &Subscription::shownWithoutRefresh, [&] { ++plainShowings; });
    state.setWindowShown(false);
    clock.advance(30h);
    EXPECT_EQ(host.downloads(), 2);
    host.headers.clear();
    // The first showing makes up for the overdue refresh, which is the third download. Its answer
    // gives no interval any more, so the second showing, 60 hours later, downloads nothing and
    // emits shownWithoutRefresh.
    for (const bool shown : {true, false, true}) {
        state.setWindowShown(shown);
        clock.advance(30h);
    }
    EXPECT_EQ(host.downloads(), 3);
    EXPECT_EQ(plainShowings, 1);
}

TEST_F(Subscribing, AnUnknownGrantKeepsTheListAndARevokedOneSignsOut)
{
    subscribe();
    // Signing out drops the subscription in the middle of the refresh that found the grant
    // revoked, and takes a second longer. The message has to outlast this, and the busy flag has
    // to be cleared.
    subscription.setSignOut([this] {
        subscription.forget();
        return delay(1s);
    });
    cabinetRefusesGrant(401, "Invalid grant");
    refresh({.background = true, .force = true});
    EXPECT_TRUE(storedSettings().grantUnknown);
    EXPECT_FALSE(state.statusMessage());
    EXPECT_EQ(servers.catalog.servers().size(), 3);

    cabinetRefusesGrant(403, "Access revoked");
    refresh({.background = true, .force = true});
    EXPECT_FALSE(settings.subscriptionUrl || subscription.subscriptionBusy());
    EXPECT_EQ(state.statusMessage(), "Доступ по приглашению больше не действует. Попросите новый код.");
}

TEST_F(Subscribing, TheEndIsAnnouncedOnceForEachOfTheLastFourDays)
{
    processes.install("powershell", "");
    clock.await(subscription.restore());
    // The term starts at five days, so the first notice waits until fewer than four are left. Six
    // days pass, one more than the term, and no fifth notice follows.
    reportUsage(0, 24h * 5);
    subscribe();
    clock.advance(24h * 6);

    QStringList notices;
    // The text reaches the script as Base64 in its environment. Its second line, from the third
    // word on, tells the time left.
    for (const auto* run : processes.runs("powershell"))
        notices.append(decodeBase64Text(run->command.environment["KIVO_TEXT"])->section(u'\n', 1, 1).section(u' ', 2));
    EXPECT_EQ(notices.join('|'), "через 3 дня|через 2 дня|через 1 день!|меньше чем через сутки");
}

TEST_F(Subscribing, TheDevicesShareStartsOverWithTheSubscriptionsCounter)
{
    const auto share = [&] { return std::tuple(settings.shareBase.value(), settings.shareOwn, settings.shareOwnAt); };
    settings.shareOwn = 1;
    reportUsage(5);
    subscribe();
    // The counter stands at 5 and shareOwn at 1, so the base becomes 5 - 1 = 4.
    EXPECT_EQ(share(), std::tuple(4, 1, 1));
    reportUsage(2);
    refresh();
    // A counter that falls from 5 to 2 has started over, so the base is taken as 2 and the
    // device's own figures go back to 0.
    EXPECT_EQ(share(), std::tuple(2, 0, 0));
}

}  // namespace
}  // namespace kivo
