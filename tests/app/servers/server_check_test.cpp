#include "app/corecfg/outbounds.h"
#include "app/servers/server_check.h"
#include "common/operator_profile.h"
#include "tests/fakes/corecfg/panel.h"
#include "tests/fakes/servers/test_servers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Reply = FakeNetwork::Reply;

/// The servers a and b answer pings, c does not.
struct Checking : TestServers, testing::Test {
    Checking()
    {
        servers.catalog.setServers({serverAt("a"), serverAt("b"), serverAt("c")});
        servers.catalog.setPing("a:443", 10);
        servers.catalog.setPing("b:443", 20);
        network.serve(operator_profile::kConnectivityHost, [this](const FakeNetwork::Request& request) {
            const QString server = cores.serverBehind(request.dial.proxyPort.value());
            askedAt[server].append(clock.now());
            QList<int>& times = answerTimes[server];
            const int time = times.size() > 1 ? times.takeFirst() : times.value(0, kNever);
            return Reply{.status = 302, .headers = {{"location", "/"}}, .delay = Duration(time)};
        });
    }

    void check()
    {
        servers.check.startServerCheck();
        finishMeasuring();
    }

    std::optional<int> shown(const char* name) const { return servers.health.displayedPing(server(name)); }
    bool summarySays(const QString& pattern) const { return log.lines.last().contains(QRegularExpression(pattern)); }

    ServerList manyServers(int slowOfTen);
    /// How many of the servers are marked, or of those that carry nothing.
    int unavailable(const ServerList& list, bool silentOnly = false) const;

    static constexpr int kNever = 1'000'000, kSlow = 5000, kMany = 500;
    /// How long the requests through each server take, in turn; the last one stays.
    QMap<QString, QList<int>> answerTimes;
    /// When each server was asked, in turn.
    QMap<QString, QList<Time>> askedAt;
};

TEST_F(Checking, TheFasterOfTwoRequestsOnOneConnectionReplacesThePing)
{
    answerTimes = {{"a", {90, 70}}, {"b", {50, kNever}}};
    servers.check.startServerCheck();
    EXPECT_TRUE(servers.health.isMeasuring(server("a")));
    EXPECT_FALSE(servers.health.isMeasuring(server("c")));
    finishMeasuring();

    EXPECT_EQ(shown("a"), 70);
    EXPECT_EQ(shown("b"), 50);
    EXPECT_TRUE(summarySays(R"(^ping: request through the servers passed 2 of 2 in \d+ ms$)"));
    EXPECT_EQ(std::ranges::count(network.dials, operator_profile::kConnectivityHost, &FakeNetwork::Dial::host), 2);
    EXPECT_EQ(network.requests[0].method + ' ' + network.requests[0].target, "HEAD /generate_204");
    EXPECT_EQ(network.openSockets() + cores.running, 0);
}

TEST_F(Checking, ASlowServerPassesWithTheLongerLimit)
{
    answerTimes = {{"a", {30}}, {"b", {5000}}};
    check();
    EXPECT_EQ(shown("b"), 5000);
    EXPECT_TRUE(summarySays("passed 2 of 2 .*, more tries for 1$"));
}

TEST_F(Checking, AServerThatCarriesNothingStaysFailingThoughItAnswersPings)
{
    answerTimes = {{"a", {30}}, {"b", {kNever, kNever, kNever, 40}}};
    check();
    EXPECT_TRUE(servers.health.isUnavailable(server("b")));
    EXPECT_FALSE(shown("b") || servers.health.isLongDown(server("b")));

    clock.advance(300s);
    servers.health.recordPing(server("b"), 20);
    answerTimes["b"] = {kNever, kNever, kNever, 40};
    check();
    EXPECT_TRUE(servers.health.isLongDown(server("b")));

    check();
    EXPECT_EQ(shown("b"), 40);
    EXPECT_FALSE(servers.health.isLongDown(server("b")));
}

TEST_F(Checking, AServerThatTheCoreCannotTakeRanksLastAndKeepsNoneFromTheCheckResults)
{
    servers.catalog.setServers({serverAt("a"), serverAt("b"), parseServerLink("vless://id@d:443?type=h2").value()});
    for (const auto& [key, ping] : {std::pair{"a:443", 10}, {"b:443", 20}, {"d:443", 5}})
        servers.catalog.setPing(key, ping);
    answerTimes = {{"a", {50}}, {"b", {30}}};
    check();
    EXPECT_EQ(namesOf(servers.choice.autoCandidates()), "b a d");
}

TEST_F(Checking, AServerThatTheCoreRefusesByNameIsLeftOutOnceAndTheOthersAreChecked)
{
    servers.catalog.setServers({serverAt("a"), parseServerLink("vless://secret-id@b:443").value(), serverAt("c")});
    answerTimes = {{"a", {30}}};
    cores.refusedHosts = {{"b", R"(VLESS users: invalid "flow": x, for the user secret-id)"}};
    check();
    EXPECT_EQ(shown("a"), 30);
    EXPECT_TRUE(summarySays("passed 1 of 1 in"));
    EXPECT_TRUE(log.contains(R"(ping: the core cannot take «b»: VLESS users: invalid "flow": x, for the user …)"));
    EXPECT_EQ(namesOf(servers.choice.autoCandidates()), "a c b");
    EXPECT_FALSE(shown("b"));
    EXPECT_TRUE(servers.health.isUnavailable(server("b")));

    check();  // Not offered again while it stays as it was.
    EXPECT_EQ(cores.documents.size(), 3);
    EXPECT_EQ(log.count("cannot take"), 1);
    servers.catalog.setServers({serverAt("a"), parseServerLink("vless://other@b:443").value()});
    servers.catalog.setPing("b:443", 20);
    check();
    EXPECT_EQ(log.count("cannot take"), 2);
}

TEST_F(Checking, ARefusalThatNamesNoServerOrAThirdOneEndsTheRun)
{
    cores.refusesAll = "app/router: this rule has no effective fields";
    check();
    EXPECT_EQ(cores.documents.size(), 1);
    EXPECT_TRUE(log.contains("ping: no request through the servers: Ядро завершилось с кодом 23"));

    cores.refusesAll.reset();
    servers.catalog.setPing("c:443", 30);
    cores.refusedHosts = {{"a", "one"}, {"b", "two"}, {"c", "three"}};
    check();
    EXPECT_EQ(cores.documents.size(), 4);
    EXPECT_EQ(log.count("cannot take"), 2);
    EXPECT_EQ(log.count("ping: no request through the servers"), 2);
}

TEST(CoreRefusals, TheCoresLastWordsNameTheOutboundAndTheReason)
{
    const QString chain = "Failed to start: main: failed to load config files: [stdin:] > infra/conf: failed to "
                          "build outbound config with tag ping-12-frag > infra/conf: ";
    const struct {
        int code;
        QStringList lines;
        std::optional<QString> tag;
        QString reason;
    } cases[] = {
        {23, {"Xray 26.7.28", chain + "unknown config id: bogus"}, "ping-12-frag", "unknown config id: bogus"},
        {23,
         {"Failed to start: core: not all dependencies are resolved."},
         {},
         "core: not all dependencies are resolved."},
        {2,
         {"panic: runtime error: slice bounds out of range [5:4]", "goroutine 1 [running]:"},
         {},
         "panic: runtime error: slice bounds out of range [5:4]"},
        {2, {"\tmain.go:10 +0x1d"}, {}, "Ядро завершилось с кодом 2"},
    };
    for (const auto& [code, lines, tag, reason] : cases) {
        const auto refusal = coreRefusalOf({std::make_exception_ptr(HelperCoreExit(code, lines))});
        ASSERT_TRUE(refusal) << code;
        EXPECT_EQ(refusal->outboundTag, tag);
        EXPECT_EQ(refusal->reason, reason);
    }
    EXPECT_FALSE(coreRefusalOf({std::make_exception_ptr(HelperCoreExit(1, {chain + "x"}))}));
    EXPECT_FALSE(coreRefusalOf({std::make_exception_ptr(VpnError("the core is missing"))}));
}

TEST_F(Checking, NoServerIsBlamedWhenTheFastestFailsToo)
{
    for (const int passingRequests : {2, 4, 6}) {
        answerTimes = {{"a", QList<int>(passingRequests, 30) << kNever}};
        check();
        EXPECT_EQ(shown("b"), 20);
        EXPECT_TRUE(summarySays("the check request did not pass: marks unchanged$")) << passingRequests;
    }
}

TEST_F(Checking, ARunThatPassesNothingForgetsEarlierResults)
{
    answerTimes = {{"a", {30}}};
    check();
    cores.missing = true;
    check();
    EXPECT_TRUE(log.contains("ping: no request through the servers: the core is missing"));
    EXPECT_EQ(shown("a"), 10);
    EXPECT_EQ(shown("b"), 20);
}

TEST_F(Checking, RequestsDuringARunMakeOneMoreAndADiscardedRunRecordsNothing)
{
    answerTimes = {{"a", {500}}, {"b", {500}}};
    for (int i = 0; i < 3; ++i)
        servers.check.startServerCheck();
    finishMeasuring();
    EXPECT_EQ(cores.documents.size(), 2);

    servers.check.startServerCheck();
    clock.advance(700ms);
    servers.check.discard();
    finishMeasuring();
    EXPECT_EQ(shown("a"), 10);
    EXPECT_EQ(log.count("passed"), 2);
}

TEST_F(Checking, TheCoreLeavesByTheOutsideCardOrDoesNotStartInsideATunnel)
{
    network.dns["a"] = {"192.0.2.1"};
    cores.addressCache = {{"a", "192.0.2.8"}, {"b", "192.0.2.9"}};
    cores.tun = true;
    check();
    const Json& outbounds = cores.documents.at(0)["outbounds"];
    EXPECT_EQ(outboundAddressKey(outbounds[1]), "192.0.2.1:443");
    EXPECT_EQ(outboundAddressKey(outbounds[2]), "192.0.2.9:443");
    EXPECT_EQ(outbounds[1]["sendThrough"], "192.168.1.10");

    processes.install("route", "");
    check();
    EXPECT_EQ(cores.documents.size(), 1);
    EXPECT_TRUE(log.contains("no network card outside the tunnel"));
}

/// Lists as long as a large panel sends: the probes must not queue behind each other against the time limit. Where
/// each request takes seconds, those that can be under way at once take longer than the limit to go through them all.
TEST_F(Checking, EveryServerOfALongListIsProbedAndTheSilentOnesAreMarked)
{
    const struct {
        int count;
        int silentEvery;  ///< Every n-th server carries nothing; 0 for none.
        int answerTime;   ///< Of a request through one that carries, at most; in ms.
    } cases[] = {{3200, 0, 80}, {2000, 10, 80}, {2000, 0, 3500}};
    for (const auto& [count, silentEvery, answerTime] : cases) {
        ServerList list;
        answerTimes.clear();
        for (int n = 0; n < count; ++n) {
            const QString name = QString("s%1").arg(n);
            const bool silent = silentEvery > 0 && n % silentEvery == 0;
            list.append(serverAt(name));
            answerTimes[name] = {silent ? kNever : answerTime - n % 50};
        }
        servers.catalog.setServers(list);
        log.lines.clear();
        for (int n = 0; n < count; ++n)  // The silent ones answer pings fastest.
            servers.catalog.setPing(QString("s%1:443").arg(n), silentEvery > 0 && n % silentEvery == 0 ? 5 : 100);
        check();

        const int silent = silentEvery > 0 ? count / silentEvery : 0;
        EXPECT_TRUE(summarySays(QString("passed %1 of %2 in").arg(count - silent).arg(count))) << count;
        EXPECT_FALSE(log.contains("timed out")) << count;
        int marked = 0;
        for (const ServerEntry& server : list)
            marked += servers.health.isUnavailable(server);
        EXPECT_EQ(marked, silent) << count;
        const QString first = servers.choice.autoCandidates().value(0).address;
        EXPECT_NE(answerTimes.value(first).value(0), kNever) << first.toStdString();
    }
}

/// Silent servers hold the places of probes that set up without using the CPU. When the first pass has shown that the
/// CPU can take all the retries at once, they must not wait for each other's time-outs.
TEST_F(Checking, TheRetriesOfSilentServersStartTogetherWhenTheCpuCanTakeThem)
{
    ServerList list;
    QStringList silent;
    for (int n = 0; n < 2000; ++n) {
        const QString name = QString("s%1").arg(n);
        list.append(serverAt(name));
        answerTimes[name] = {n % 10 == 0 ? kNever : 80};
        if (n % 10 == 0)
            silent.append(name);
    }
    servers.catalog.setServers(list);
    for (int n = 0; n < 2000; ++n)
        servers.catalog.setPing(QString("s%1:443").arg(n), 100);
    check();

    ASSERT_TRUE(summarySays("passed 1800 of 2000 in \\d+ ms, more tries for 200$")) << log.lines.last().toStdString();
    EXPECT_EQ(unavailable(list), 200);
    QList<Time> firstPass;  // Where set-ups are quick, the silent ones hold their places only a little longer.
    for (const auto& [name, asked] : askedAt.asKeyValueRange())
        firstPass.append(asked.value(0));
    const auto [first, last] = std::ranges::minmax(firstPass);
    EXPECT_LT(last - first, 10s) << "first pass";
    for (const int pass : {1, 2}) {  // The first pass starts its probes as the CPU takes them.
        QList<Time> starts;
        for (const QString& name : silent)
            starts.append(askedAt.value(name).value(pass));
        const auto [first, last] = std::ranges::minmax(starts);
        EXPECT_LT(last - first, 1s) << "retry pass " << pass;
    }
}

/// 500 servers, of which every tenth carries nothing and answers pings fastest, and so many in ten answer too slowly
/// for the short probe; the rest at once.
ServerList Checking::manyServers(int slowOfTen)
{
    ServerList list;
    answerTimes.clear();
    for (int n = 0; n < kMany; ++n) {
        const QString name = QString("s%1").arg(n);
        list.append(serverAt(name));
        answerTimes[name] = {n % 10 == 0 ? kNever : n % 10 <= slowOfTen ? kSlow : 80};
    }
    servers.catalog.setServers(list);
    for (int n = 0; n < kMany; ++n)
        servers.catalog.setPing(QString("s%1:443").arg(n), n % 10 == 0 ? 5 : 100);
    return list;
}

int Checking::unavailable(const ServerList& list, bool silentOnly) const
{
    return int(std::ranges::count_if(list, [&](const ServerEntry& entry) {
        return servers.health.isUnavailable(entry) &&
               (!silentOnly || answerTimes.value(entry.address) == QList{kNever});
    }));
}

TEST_F(Checking, TheRetriesOfManyServersLeaveTheCheckRequestItsShareOfTheProcessor)
{
    // 250 retries: their TLS set-ups, all at once, would take the processor for longer than the check request may take.
    network.tlsCost = 40ms;
    const ServerList list = manyServers(4);
    check();

    EXPECT_TRUE(summarySays("passed 450 of 500 in \\d+ ms, more tries for 250$")) << log.lines.last().toStdString();
    EXPECT_EQ(unavailable(list), 50);
    EXPECT_EQ(shown("s1"), kSlow);
}

TEST_F(Checking, TheCheckRequestOfAPassSetsUpBeforeItsRetries)
{
    // So costly a TLS that most of the first pass runs out of time. Beside the hundreds of retries, which have twice as
    // long, the check request would too, and the run would mark no silent server.
    network.tlsCost = 80ms;
    const ServerList list = manyServers(4);
    check();

    EXPECT_FALSE(summarySays("marks unchanged")) << log.lines.last().toStdString();
    EXPECT_EQ(unavailable(list, /*silentOnly=*/true), 50);
    EXPECT_NE(answerTimes.value(servers.choice.autoCandidates().value(0).address).value(0), kNever);
}

}  // namespace
}  // namespace kivo
