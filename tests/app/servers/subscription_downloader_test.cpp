/*
 * Runs downloads of a server list, and jobs sent through the user's own servers, against a fake
 * network, subscription host and core under a fake clock. A test first decides what can be
 * reached, then fetches a link or a grant and reads the outcome from three records: the requests
 * that arrived, the documents given to cores, and the log. Those records grow through a whole
 * test, so counts and lists of tried servers cover earlier fetches too, unless the test clears
 * them.
 */
#include "app/base/codecs.h"
#include "app/model/errors.h"
#include "app/servers/subscription_downloader.h"
#include "common/operator_profile.h"
#include "tests/fakes/corecfg/panel.h"
#include "tests/fakes/servers/test_servers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Reach = FakeNetwork::Reach;
using Reply = FakeNetwork::Reply;

// Sealed with Python's `cryptography` for the device key of the bytes 1 to 32.
const QString kDeviceKey = "AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA=";
/// Status 200.5, the announcement ["Hi"], the server "A" at a.test:443 and a configuration for it.
const QString kSealedList =
    "WGmv9FBUlzLLqu1eXfmzCm2jHLDldCutWtShp2jxpnsAAQIDBAUGBwgJCgsVOQSzovlzCF2VoLmKm7hD8I6tuvkXkqqO2pgyWDRkOzj4IR9PjU9/"
    "nBQQ0dkIWW0zN/SA+rryhk96kUjIR4s9Y5yrpB6H/L6xYfyoGcnRLBF1k8+Ah3ciuz1qJLHiTYUzPmrZR4bkKt+3NxbxybqpW6NYmOJ6LI4YmeTW"
    "f6u/RANn6PpsnxWrhSgjc13aPtSNjGcPZGh8tBvzeDseVdkzBgjDooIgpTJeOG/acwxV0hX9ZxUhUHPoWa9e+3PSpEI9BZJX4PJq/3zc5d8/8+Ot"
    "szowQJ4Un49umP1/Vq7guBnVEPZCm+2yN0q8IPd4KIpX/4Raao6E9jF3tP+wrfn5YyAKugmF6i8=";
/// Status 403 and the device-limit header.
const QString kSealedLimit =
    "7sAG/mwk+ZCRc3FvKaDqQaPgRKC3b0CXn+1D+KJHKykAAQIDBAUGBwgJCgvlCkF29th9XnjABM3dSPI2H/InpkAt6tzRM9vT/wF1EopMWQ+fwpJo"
    "D1hucG8RjI0t+hDc/OF9epnZ8ZsjfdlgXTR1m+WDMCuIz9vuUEY=";
const QString kSealedArray = "n/HaDqqL8dZptw3kn6srTw8KUcpzF7DibZnMlpeMszAAAQIDBAUGBwgJCgvIqwCDM4c9ulsMG6R/+iQmo2c=";

// f1 to f4 are the built-in servers, which a bypass turns to in this order after the Russian ones
// of the list. With two servers from the list and five attempts, f4 stays untried.
struct Download : TestServers, testing::Test {
    Download() : TestServers({serverAt("f1.test"), serverAt("f2.test"), serverAt("f3.test"), serverAt("f4.test")}) {}

    SubscriptionResult fetch(const QString& link = FakeSubscriptionHost::link())
    {
        return clock.await(servers.downloader.fetchWithBypass(link, generation.current()));
    }

    QString errorOf(const QString& link = FakeSubscriptionHost::link())
    {
        return clock.awaitError(servers.downloader.fetchWithBypass(link, generation.current()));
    }

    /// Nothing can be reached but through these servers.
    void blockAllBut(const QStringList& open)
    {
        // The list is captured by value, as the network calls this after blockAllBut() has
        // returned. Loopback passes so that a core's local proxy can be dialled; a direct dial to
        // the subscription host has no proxy port and is refused.
        network.reach = [=, this](const FakeNetwork::Dial& dial) {
            const bool passes =
                dial.host == "127.0.0.1" || (dial.proxyPort && open.contains(cores.serverBehind(*dial.proxyPort)));
            return Reach{passes ? Reach::open : Reach::refused};
        };
    }

    Generation generation;

    // A core document names its local port in the first inbound, and the fake cores know which
    // server lies behind that port. A server passed over without starting a core leaves no trace
    // here.
    QString serversTried() const
    {
        QStringList hosts;
        for (const Json& document : cores.documents)
            hosts.append(cores.serverBehind(document["inbounds"][0]["port"].get<quint16>()));
        return hosts.join(' ');
    }

    void listRussianServers()
    {
        // de.test is not marked as Russian and must be skipped; ru.test stands twice under
        // different ids and must be tried once.
        servers.catalog.setServers(parseSubscriptionBody("vless://id@de.test:443#🇩🇪\nvless://id@ru.test:443#🇷🇺\n"
                                                         "vless://id@f2.test:443#🇷🇺\nvless://2@ru.test:443#🇷🇺"));
    }

    void cabinetAnswers(int status, const Json& body)
    {
        network.serve(operator_profile::kCabinetHost, [=](const auto&) { return Reply{json::encode(body), status}; });
    }
};

TEST_F(Download, AsksForTheListAndItsTemplatesAsThisDevice)
{
    host.configs = panelConfig({outboundTo(host.address(2), "proxy")});
    const SubscriptionResult result = fetch(host.link("token//?a=1"));

    EXPECT_EQ(namesOf(result.servers), "Amsterdam Berlin Helsinki");
    EXPECT_EQ(result.templates.templates.keys(), QStringList{"203.0.113.2:443"});
    ASSERT_EQ(network.requests.size(), 2);
    // The trailing slashes go and the query stays last: token//?a=1 becomes /token/json?a=1.
    EXPECT_EQ(network.requests[1].target, "/token/json?a=1");
    for (const auto& request : network.requests) {
        EXPECT_EQ(request.headers["x-hwid"], desktop.deviceIdentity().hwid);
        EXPECT_EQ(request.headers["x-device-model"], "DESKTOP-TEST");
        EXPECT_TRUE(request.headers["user-agent"].startsWith("KivoVPN/"));
    }
    EXPECT_EQ(network.openSockets(), 0);
}

TEST_F(Download, TemplatesAreAskedForTwiceAndNeverFailTheList)
{
    EXPECT_FALSE(fetch().jsonPresent);
    EXPECT_EQ(log.count("sub: json request returned 404"), 2);

    // A list of notes without servers leads to no json request, so the count stays at the two from
    // the first fetch.
    host.links.clear();
    host.addNote("Expired");
    EXPECT_EQ(fetch().notes, QStringList{"Expired"});
    EXPECT_EQ(log.count("sub: json request"), 2);
}

TEST_F(Download, ASilentHostIsTriedOnceMoreAtTheAddressFromHttpsDns)
{
    network.serve("198.51.100.41", [](const auto&) { return Reply{R"({"Answer":[{"type":1,"data":"192.0.2.7"}]})"}; });
    network.reach = [](const FakeNetwork::Dial& dial) {
        return Reach{dial.host == operator_profile::kSubscriptionHost ? Reach::silent : Reach::open};
    };
    EXPECT_EQ(fetch().servers.size(), 3);
    EXPECT_EQ(network.requests.last().dial.host, "192.0.2.7");
    EXPECT_TRUE(cores.documents.isEmpty());
}

TEST_F(Download, AHostThatAnswersIsNotBypassed)
{
    host.status = 403;
    EXPECT_EQ(errorOf(), "Сервер подписки ответил 403");
    EXPECT_EQ(host.downloads(), 1);
}

TEST_F(Download, ABlockedHostIsReachedThroughRussianServersThenTheBuiltInOnes)
{
    listRussianServers();
    blockAllBut({"f1.test"});
    EXPECT_EQ(fetch().servers.size(), 3);
    // ru.test and f2.test come from the list, then f1.test, the first built-in one, succeeds. The
    // log numbers the attempts, so f2.test is #2 and f1.test is #3.
    EXPECT_EQ(serversTried(), "ru.test f2.test f1.test");
    EXPECT_TRUE(log.contains("sub: bypass server #2 failed: proxy answered 503"));
    EXPECT_TRUE(log.contains("sub: received through bypass server #3"));
    EXPECT_TRUE(cores.documents[0]["inbounds"][0]["settings"].contains("accounts"));
    EXPECT_EQ(cores.running, 0);
}

TEST_F(Download, ABypassServerWhoseLinkTheCoreRefusesIsPassedOver)
{
    servers.catalog.setServers(parseSubscriptionBody("vless://id@r1.test:443?type=h2#🇷🇺\nvless://id@r2.test:443#🇷🇺"));
    clock.await(servers.catalog.judgeLinks());
    blockAllBut({"f1.test"});
    EXPECT_EQ(fetch().servers.size(), 3);
    EXPECT_EQ(serversTried(), "r2.test f1.test");

    // By the verdicts that came with the list: the links are not judged again.
    const ServerList list = parseSubscriptionBody("vless://id@r2.test:443#🇷🇺");
    servers.catalog.setServers(list, {{list[0].serverKey(), "refused"}});
    cores.documents.clear();
    fetch();
    EXPECT_EQ(serversTried(), "f1.test");
}

TEST_F(Download, ABypassServerThatTheCoreRefusesIsNamedOnceAndPassedOverFromThenOn)
{
    servers.catalog.setServers(parseSubscriptionBody("vless://id@r1.test:443#🇷🇺 R1\nvless://id@r2.test:443#🇷🇺 R2"));
    cores.refusedHosts = {{"r1.test", "unknown config id: bogus"}};
    blockAllBut({"f1.test"});
    fetch();
    fetch();
    // The first fetch starts r1, r2 and f1, the second r2 and f1. A core's refusal is remembered,
    // whereas r2, which merely could not get through, is given another try.
    EXPECT_EQ(serversTried(), "r1.test r2.test f1.test r2.test f1.test");
    EXPECT_EQ(log.count("sub: the core cannot take «R1»: unknown config id: bogus"), 1);
    EXPECT_TRUE(servers.health.coreCannotTake(server("R1")));
}

TEST_F(Download, AServerWhoseTemplateStandsInForARefusedLinkKeepsItsRank)
{
    servers.catalog.setServers(parseSubscriptionBody("vless://id@r1.test:443#🇷🇺 R1"));
    servers.catalog.setTemplates({.templates = {{"r1.test:443", panelTemplate({outboundTo("r1.test", "proxy")})}}});
    cores.refusedHosts = {{"r1.test", "unknown config id: bogus"}};
    blockAllBut({"f1.test"});
    fetch();
    EXPECT_TRUE(log.contains("sub: the core cannot take «R1»: unknown config id: bogus"));
    EXPECT_FALSE(servers.health.coreCannotTake(server("R1")));
}

TEST_F(Download, AfterFiveFailedBypassesTheDirectErrorIsShown)
{
    servers.catalog.setServers(parseSubscriptionBody("vless://id@r1.test:443#🇷🇺\nvless://id@r2.test:443#🇷🇺"));
    blockAllBut({"r2.test"});
    // Through r2.test the host answers 500. Behind a bypass that is one more failed attempt, so
    // the search goes on to f3.test and ends with the error of the direct try.
    host.status = 500;
    EXPECT_TRUE(errorOf().startsWith("Нет связи с сервером подписки sub.kivo.test."));
    EXPECT_EQ(serversTried(), "r1.test r2.test f1.test f2.test f3.test");

    host.headers["x-hwid-max-devices-reached"] = "true";
    EXPECT_THROW(fetch(), DeviceLimitError);
    // Five cores from the first fetch and two from this one: r1.test fails, then the answer
    // through r2.test carries the limit header, which outranks status 500 and ends the search.
    EXPECT_EQ(cores.documents.size(), 7);
}

TEST_F(Download, ASlowBypassKeepsItsListRatherThanWaitForTemplates)
{
    network.reach = [](const FakeNetwork::Dial& dial) {
        return Reach{dial.proxyPort || dial.host == "127.0.0.1" ? Reach::open : Reach::refused, 4s};
    };
    // Slow dials and an answer held for 14.5 s use up the time, so the json request is given up
    // rather than the list that has already arrived.
    host.delay = 14'500ms;
    EXPECT_EQ(fetch().servers.size(), 3);
    EXPECT_TRUE(log.contains("sub: no time left for the json request"));
}

TEST_F(Download, AJobGoesThroughTheThreeBestServersUntilOneSucceeds)
{
    const auto job = [this](quint16 port) {
        // The server is a parameter, not a capture: a coroutine's frame keeps its own copy of a
        // parameter, while this lambda object is gone once the call returns, before the delay
        // ends.
        return [](QString server) -> Task<QString> {
            co_await delay(server == "203.0.113.1" ? 1h : 0h);
            if (server != "203.0.113.2")
                throw Error("failed at " + server);
            co_return server;
        }(cores.serverBehind(port));
    };
    EXPECT_EQ(clock.awaitError(servers.fetchCores.tryFallbackServers(job)), "no servers");

    host.addServer("Oslo");
    host.addServer("Riga");
    subscribe();
    EXPECT_EQ(clock.await(servers.fetchCores.tryFallbackServers(job)), "203.0.113.2");
    servers.order.toggleHidden(server("Berlin"));
    EXPECT_EQ(clock.awaitError(servers.fetchCores.tryFallbackServers(job)), "failed at 203.0.113.4");
    EXPECT_EQ(cores.running, 0);
}

TEST_F(Download, AJobPassesOverAServerWhoseLinkTheCoreRefuses)
{
    servers.catalog.setServers(
        parseSubscriptionBody("vless://id@203.0.113.9:443?type=h2#Bad\nvless://id@203.0.113.8:443#Good"));
    clock.await(servers.catalog.judgeLinks());
    const auto job = [this](quint16 port) {
        return [](QString server) -> Task<QString> { co_return server; }(cores.serverBehind(port));
    };
    EXPECT_EQ(clock.await(servers.fetchCores.tryFallbackServers(job)), "203.0.113.8");
}

TEST_F(Download, AGrantIsPostedWithoutTheDeviceIdAndItsSealedListOpened)
{
    settings.deviceKey = kDeviceKey;
    cabinetAnswers(200, {{"sealed", kSealedList}});
    blockAllBut({"f2.test"});
    const SubscriptionResult result = fetch("kivo-grant: g1");

    EXPECT_EQ(namesOf(result.servers), "A");
    EXPECT_EQ(result.info.announce, "Hi");
    EXPECT_EQ(result.templates.templates.size(), 1);
    // f1.test is blocked, so the single request is the one through f2.test. None follows for
    // templates, since the opened box brought them along.
    ASSERT_EQ(network.requests.size(), 1);
    const auto& request = network.requests[0];
    EXPECT_EQ(request.method + ' ' + request.target, "POST /api/cabinet/app/servers");
    // What follows the prefix is sent as it stands, the leading space included.
    EXPECT_EQ(request.body, R"({"grant":" g1"})");
    EXPECT_FALSE(request.headers.contains("x-hwid"));
}

TEST_F(Download, RefusedGrantsAndDamagedBoxesEachHaveTheirError)
{
    settings.deviceKey = kDeviceKey;
    QByteArray altered = *decodeBase64(kSealedList);
    altered.back() ^= 1;
    const char* unreadable = "Не удалось прочитать ответ сервера";
    // Status and detail decide together: 401 with "Invalid grant" means an unknown device and 403
    // with "Access revoked" a revoked invitation, but 401 with "Access revoked" falls back to the
    // plain status message. A box may also open and still carry an error, as kSealedLimit does
    // inside an answer of status 200.
    const std::tuple<int, Json, const char*> cases[] = {
        {403, {{"detail", "Access revoked"}}, "Доступ по приглашению больше не действует"},
        {401, {{"detail", "Invalid grant"}}, "Сервер не узнал это устройство"},
        {401, {{"detail", "Access revoked"}}, "Сервер подписки ответил 401"},
        {200, {{"sealed", kSealedLimit}}, "Достигнут лимит устройств"},
        {200, {{"sealed", encodeBase64(altered)}}, unreadable},
        {200, {{"sealed", encodeBase64(altered.first(43))}}, unreadable},
        {200, {{"sealed", kSealedArray}}, unreadable},
        {200, "text", unreadable},
    };
    for (const auto& [status, body, expected] : cases) {
        cabinetAnswers(status, body);
        EXPECT_TRUE(errorOf("kivo-grant:g").startsWith(expected)) << body;
    }
    EXPECT_TRUE(cores.documents.isEmpty());
}

TEST_F(Download, TheDeviceKeyIsMadeOnceAndOpensNoOtherDevicesBox)
{
    cabinetAnswers(200, {{"sealed", kSealedList}});
    EXPECT_TRUE(errorOf("kivo-grant:g").startsWith("Не удалось прочитать"));
    const auto key = storedSettings().deviceKey;
    // The new key is saved even though the fetch failed, and the next fetch reuses it instead of
    // making another.
    EXPECT_EQ(decodeBase64(key.value())->size(), 32);
    errorOf("kivo-grant:g");
    EXPECT_EQ(settings.deviceKey, key);
}

}  // namespace
}  // namespace kivo
