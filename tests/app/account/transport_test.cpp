/*
 * Tests how a request to the cabinet picks between the direct connection and a bypass server
 * reached through a local core. The fixture answers dials from two fields, `direct` and `dead`,
 * which tests change between requests, and `route()` condenses the outcome into a route and a
 * number of seconds. Time comes from the fixture's clock, so waits of minutes are exact.
 */
#include "app/model/server_link.h"
#include "common/operator_profile.h"
#include "tests/fakes/account/test_account.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Reach = FakeNetwork::Reach;

const QString kOffline = "Нет связи с личным кабинетом. Проверьте интернет и попробуйте ещё раз.";

ServerList bypassServers()
{
    ServerList servers;
    // The order matters: log messages number servers from 1, so b4 is "#4". Four servers are one
    // more than a single request tries, which leaves one untouched after a full failure.
    for (const QString host : {"b1", "b2", "b3", "b4"})
        servers.append(parseServerLink("vless://id@" + host + ":443").value());
    return servers;
}

struct Transport : TestAccount, testing::Test {
    Transport() : TestAccount(bypassServers())
    {
        network.reach = [this](const FakeNetwork::Dial& dial) -> std::optional<Reach> {
            if (dial.host != operator_profile::kCabinetHost)
                return std::nullopt;
            if (!dial.proxyPort)
                return direct;
            // A proxied dial carries only a local port, so the core listening there has to name
            // its server.
            return Reach{dead.contains(cores.serverBehind(*dial.proxyPort)) ? Reach::refused : Reach::open};
        };
    }

    Task<CabinetAnswer> send() { return services.cabinetClient.send(CabinetRequest::post("auth/password/forgot")); }

    /// Sends a request and tells its route and how long it took: "direct 0", "b1 3".
    QString route()
    {
        const Stopwatch watch;
        clock.await(send());
        const auto port = network.requests.last().dial.proxyPort;
        return (port ? cores.serverBehind(*port) : "direct") + ' ' + QString::number(watch.elapsed() / 1s);
    }

    Reach direct;
    QStringList dead;
};

TEST_F(Transport, AnOpenDirectRouteStartsNoCoreHoweverLongTheAnswerTakes)
{
    cabinet.delay = 14s;
    EXPECT_EQ(route(), "direct 14");

    // The answer limit lies between 14 and 16 s. The count of 2 is one request from each half, so
    // the timed-out one was not sent again.
    cabinet.delay = 16s;
    EXPECT_EQ(clock.awaitError(send()), kOffline);
    EXPECT_EQ(network.requests.size(), 2);
    EXPECT_TRUE(cores.documents.isEmpty());
}

TEST_F(Transport, TheRequestIsWrittenOnlyOnTheRouteThatOpensFirst)
{
    // The direct dial needs 5 s, so the bypass starts at 3 s and wins. The following minute lets
    // the slow dial finish and the session expire before leftovers are counted.
    direct.latency = 5s;
    EXPECT_EQ(route(), "b1 3");
    clock.advance(60s);
    EXPECT_EQ(network.requests.size(), 1);
    EXPECT_EQ(log.count("cabinet: through bypass server #1"), 1);
    EXPECT_EQ(network.openSockets(), 0);
    EXPECT_EQ(cores.running, 0);
}

TEST_F(Transport, AfterADirectFailureTheBypassGoesFirstForTenMinutes)
{
    direct = {Reach::refused, 1s};
    EXPECT_EQ(route(), "b1 1");
    direct = {};
    // The second bypass answer must not extend the period: 599 + 2 = 601 s after the direct
    // failure, the direct route leads again.
    clock.advance(599s);
    EXPECT_EQ(route(), "b1 0");
    clock.advance(2s);
    EXPECT_EQ(route(), "direct 0");
}

TEST_F(Transport, ThreeServersAreTriedAndThoseThatFailedRestForFiveMinutes)
{
    direct = {Reach::refused};
    dead = {"b1", "b2", "b3", "b4"};
    EXPECT_EQ(clock.awaitError(send()), kOffline);
    EXPECT_EQ(cores.documents.size(), 3);
    EXPECT_TRUE(log.contains("cabinet: bypass server #3 failed: proxy answered 503"));

    // Only b4 is still unrested, so this request starts the fourth core. The next one starts none,
    // although every server would now answer.
    EXPECT_EQ(clock.awaitError(send()), kOffline);
    dead.clear();
    EXPECT_EQ(clock.awaitError(send()), kOffline);
    EXPECT_EQ(cores.documents.size(), 4);

    clock.advance(301s);
    EXPECT_EQ(route(), "b1 0");
}

TEST_F(Transport, RequestsShareASessionUntilItIsFourMinutesOld)
{
    direct = {Reach::refused};
    // Left unawaited so that it overlaps the first `route()` call; both must share one core.
    spawn(send());
    for (int request = 0; request < 8; ++request) {
        route();
        clock.advance(30s);
    }
    EXPECT_EQ(cores.documents.size(), 1);

    // Requests ran at 0, 30, up to 210 s; this one, at 240 s, opens a new session while the old
    // core still runs for a short time.
    route();
    EXPECT_EQ(cores.running, 2);
    clock.advance(11s);
    EXPECT_EQ(cores.running, 1);
}

TEST_F(Transport, ARequestThatFailsThroughASessionIsNotRepeatedAndCostsItsServerItsTurn)
{
    direct = {Reach::refused};
    cabinet.breakOff("POST auth/password/forgot", 1);
    EXPECT_EQ(clock.awaitError(send()), kOffline);
    EXPECT_EQ(network.requests.size(), 1);
    EXPECT_EQ(route(), "b2 0");
    EXPECT_EQ(cores.running, 1);
}

TEST_F(Transport, CoresThatDoNotStartAreSkippedAndLateOnesStopped)
{
    direct = {Reach::refused};
    cores.startDelay = 16s;
    EXPECT_EQ(clock.awaitError(send()), kOffline);
    EXPECT_EQ(log.count("did not start in time"), 3);
    // The cores come up after they were given up on, and must then be stopped.
    clock.advance(2s);
    EXPECT_EQ(cores.running, 0);

    cores.missing = true;
    EXPECT_EQ(clock.awaitError(send()), kOffline);
    EXPECT_TRUE(log.contains("cabinet: bypass server #4 did not start: the core is missing"));
}

TEST_F(Transport, AnAnswerThatIsNotUtf8CountsAsNone)
{
    network.serve(operator_profile::kCabinetHost, [](const auto&) { return FakeNetwork::Reply{"{\"a\":\"\xff\"}"}; });
    EXPECT_EQ(clock.awaitError(send()), kOffline);
}

}  // namespace
}  // namespace kivo
