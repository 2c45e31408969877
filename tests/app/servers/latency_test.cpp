/*
 * Checks how servers are pinged, one by one and in passes over the whole list, against a fake
 * network, fake processes and a clock that the tests move by hand. A test first scripts how
 * connects end and sets the list, then either awaits a pass or spawns it and advances the clock to
 * look at it halfway. Results are read from the servers' pings, their shown order, and the dials
 * and program runs that the fakes recorded. Since time is exact, the expected durations are too.
 */
#include "app/servers/latency.h"
#include "tests/fakes/corecfg/panel.h"
#include "tests/fakes/servers/test_servers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Reach = FakeNetwork::Reach;

constexpr Reach kSilent{Reach::silent};
constexpr Reach kRefused{Reach::refused};

constexpr Reach after(int milliseconds)
{
    return {Reach::open, Duration(milliseconds)};
}

struct Pinging : TestServers, testing::Test {
    /// How the next connects end, in turn.
    void connectsEnd(const QList<Reach>& outcomes)
    {
        script = outcomes;
        // The script is a member because this function runs long after connectsEnd has returned. A
        // connect beyond the end of the script is refused.
        network.reach = [this](const auto&) { return script.isEmpty() ? kRefused : script.takeFirst(); };
    }

    std::optional<int> measure(const ServerEntry& server, Duration limit = Pinger::kShortLimit)
    {
        return clock.await(servers.pinger.measure(server, limit));
    }

    QList<Reach> script;
};

TEST_F(Pinging, APassStartsItsServersInTurnAndShowsEachForAMoment)
{
    QList<qint64> starts;
    network.reach = [&](const auto&) {
        starts.append(clock.steady().count());
        return after(10);
    };
    cores.missing = true;
    servers.catalog.setServers(parseSubscriptionBody(host.links.join('\n')));
    spawn(servers.latency.pingAll());

    // A server shows as being measured for 350 ms even when its connect takes 10. Helsinki,
    // started at 90, therefore still shows at 400, and the pass ends with it at 440.
    clock.advance(400ms);
    EXPECT_EQ(starts, (QList<qint64>{0, 45, 90}));
    EXPECT_EQ(server("Berlin").ping, 10);
    EXPECT_TRUE(servers.health.isMeasuring(server("Helsinki")) && servers.latency.isPingingAll());
    // The servers of a pass share one look at the routes.
    EXPECT_EQ(processes.runs("route").size(), 1);
    clock.advance(40ms);
    EXPECT_EQ(servers.latency.lastPingAll(), now());
    EXPECT_EQ(network.openSockets(), 0);

    int notices = 0;
    QObject::connect(&state, &AppState::changed, [&] { ++notices; });
    clock.advance(1s);
    EXPECT_EQ(notices, 0);  // The end of the pass has told everything.
}

TEST_F(Pinging, APassForAListThatWasDroppedPingsNoMoreThoughTheNextListHasItsServers)
{
    int pings = 0;
    network.reach = [&](const auto&) {
        ++pings;
        return after(10);
    };
    cores.missing = true;
    const ServerList list = parseSubscriptionBody(host.links.join('\n'));
    servers.catalog.setServers(list);
    spawn(servers.latency.pingAll());
    clock.advance(10ms);
    // The second server would start at 45 ms, so at 10 ms only the first has been pinged.
    ASSERT_EQ(pings, 1);

    servers.subscription.forget();
    servers.catalog.setServers(list);
    clock.advance(2s);
    EXPECT_EQ(pings, 1);
    EXPECT_FALSE(servers.latency.isPingingAll());
    EXPECT_FALSE(servers.health.checkPending());
}

// The pass of a long list outlasts the list by an hour; holding its entries, it would free them all at once at its end.
TEST_F(Pinging, APassDoesNotKeepAListThatARefreshHasReplaced)
{
    network.reach = [](const auto&) { return after(10); };
    cores.missing = true;
    servers.catalog.setServers(parseSubscriptionBody(host.links.join('\n')));
    spawn(servers.latency.pingAll());
    clock.advance(10ms);
    // The pass has not come to the last server yet, so a pass that held its entries would still
    // hold this one. The name shares its data with the entry, and is detached only when no one
    // else has it.
    const QString lastName = servers.catalog.servers().constLast().name;

    servers.catalog.setServers(parseSubscriptionBody(host.links.join('\n')));
    clock.settle();  // The list that goes is freed aside.
    EXPECT_TRUE(lastName.isDetached());
    clock.advance(2s);
    EXPECT_FALSE(servers.latency.isPingingAll());
}

TEST_F(Pinging, BadResultsGetMoreTries)
{
    // Each row has the earlier ping, the connects, the ping expected and the time taken. After
    // 100, a 220 stands but a 221 is tried again; a 450 is tried again even after 900. The lowest
    // answer wins, and a silent first or second try costs 2 s: 450 and 2000 make 2450. The first
    // row takes 350 ms because a server shows for at least that long.
    const std::tuple<int, QList<Reach>, std::optional<int>, Duration> cases[] = {
        {100, {after(220)}, 220, 350ms},
        {100, {after(221), after(230)}, 221, 451ms},
        {900, {after(450), after(120)}, 120, 570ms},
        {900, {after(450), kSilent}, 450, 2450ms},
        {100, {kSilent, after(3000)}, 3000, 5s},
        {100, {kSilent, kSilent, kSilent}, std::nullopt, 15'500ms},
    };
    cores.missing = true;
    for (const auto& [previous, outcomes, expected, duration] : cases) {
        ServerEntry entry = serverAt("192.0.2.1");
        entry.ping = previous;
        servers.catalog.setServers({entry});
        connectsEnd(outcomes);
        const Stopwatch stopwatch;
        clock.await(servers.latency.pingAll());
        EXPECT_EQ(server(entry.name).ping, expected);
        EXPECT_EQ(stopwatch.elapsed(), duration);
    }
}

TEST_F(Pinging, AServerThatFailsForFiveMinutesGoesLastUntilItAnswers)
{
    network.stopServing(host.address(1));
    subscribe();
    EXPECT_TRUE(servers.health.isUnavailable(server("Amsterdam")));
    EXPECT_EQ(namesOf(servers.order.shownServers()), "Amsterdam Berlin Helsinki");

    // A first failure leaves the server in its place; it takes another one after the five minutes
    // to move it down.
    clock.advance(300s);
    clock.await(servers.latency.pingAll());
    EXPECT_EQ(namesOf(servers.order.shownServers()), "Berlin Helsinki Amsterdam");

    network.reach = [](const auto&) { return after(5); };
    servers.latency.measureOneServer(server("Amsterdam"));
    clock.advance(1s);
    EXPECT_EQ(namesOf(servers.order.shownServers()), "Amsterdam Berlin Helsinki");
}

TEST_F(Pinging, AQuickFailureFromTheOutsideCardIsRepeatedWithoutIt)
{
    // The refused connect is bound to the card's address and the one that opens at 30 is not. The
    // last outcome is for the second measure, which has to ask for the routes again.
    connectsEnd({kRefused, after(30), after(20)});
    EXPECT_EQ(measure(serverAt("192.0.2.1")), 30);
    EXPECT_EQ(network.dials[0].source, IpAddress::parse(u"192.168.1.10"));
    EXPECT_FALSE(network.dials[1].source);
    measure(serverAt("192.0.2.1"));
    EXPECT_EQ(processes.runs("route").size(), 2);
}

TEST_F(Pinging, AnAddressIsKeptUntilItFailsOrGrowsOld)
{
    const auto dialed = [&](const char* address, Reach outcome) {
        network.dns["a.test"] = {address};
        connectsEnd({outcome});
        measure(serverAt("a.test"));
        return network.dials.last().host;
    };
    EXPECT_EQ(dialed("192.0.2.1", after(1)), "192.0.2.1");
    EXPECT_EQ(dialed("192.0.2.2", kSilent), "192.0.2.1");
    EXPECT_EQ(dialed("192.0.2.3", after(1)), "192.0.2.3");
    clock.advance(120s);
    EXPECT_EQ(dialed("192.0.2.4", after(1)), "192.0.2.4");
}

TEST_F(Pinging, HysteriaServersGetAnEchoWhoseTimeIsReadInAnyLanguage)
{
    // The reader must take the time and not the size of 32 before it, whatever the words around
    // them are. "<1" counts as 1, and an output without a reply gives nothing.
    const std::pair<QByteArray, std::optional<int>> cases[] = {
        {"Reply from 192.0.2.1: bytes=32 time=187ms TTL=57\r\n", 187},
        {"Antwort von 192.0.2.1: Bytes=32 Zeit<1 ms TTL=57\r\n", 1},
        {"192.0.2.1: \xa1\xa0\xa9\xe2=32 \xa2\xe0\xa5\xac\xef=48\xac\xe1 TTL=57\r\n", 48},
        {"Request timed out.\r\n    Packets: Sent = 1, Received = 0\r\n", std::nullopt},
    };
    for (const auto& [output, expected] : cases) {
        processes.install("ping", output);
        EXPECT_EQ(measure(*parseServerLink("hy2://pass@192.0.2.1"), Pinger::kLongLimit), expected);
    }
    EXPECT_EQ(processes.runs("ping")[0]->command.arguments.join(' '), "-n 1 -w 6000 -S 192.168.1.10 192.0.2.1");

    // A host that begins with a dash would reach ping as an option, so ping is not run: the count
    // stays at the four runs of the cases above.
    EXPECT_FALSE(measure(*parseServerLink("hy2://pass@-t")));
    EXPECT_EQ(processes.runs("ping").size(), 4);
}

}  // namespace
}  // namespace kivo
