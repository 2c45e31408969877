#include "app/net/http_client.h"
#include "app/net/user_agent.h"
#include "common/operator_profile.h"
#include "common/version.h"
#include "tests/fakes/platform/fake_platform.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Reply = FakeNetwork::Reply;
using Reach = FakeNetwork::Reach;

constexpr HttpLimits kLimits{.open = 15s, .head = 7s, .body = 9s, .maxBodySize = 100};

class Http : public testing::Test, public FakePlatform {
protected:
    void answerWith(const Reply& reply)
    {
        network.serve("a.test", [reply](const auto&) { return reply; });
    }

    Task<HttpResponse> get(const QString& url = "https://a.test/") { return client.fetch({Url::of(url)}, kLimits); }

    HttpClient client{network, 10s};
};

TEST_F(Http, RoutesGoByNameToTheFixedAddressOrThroughTheProxyWhichWins)
{
    answerWith({"ok"});
    network.reach = [](const auto&) { return Reach{}; };
    const auto dialOf = [&](bool direct, std::optional<quint16> proxyPort) {
        const HttpClient routed = makeHttpClient(network, 10s, direct, proxyPort);
        EXPECT_EQ(clock.await(routed.fetch({Url::of("https://a.test/x?y")}, kLimits)).body, "ok");
        const auto& dial = network.requests.last().dial;
        return std::tuple(dial.host, dial.port, dial.proxyPort);
    };
    EXPECT_EQ(dialOf(false, {}), std::tuple("a.test", 443, std::nullopt));
    EXPECT_EQ(dialOf(true, {}), std::tuple(operator_profile::kUpdateAddress, 443, std::nullopt));
    EXPECT_EQ(dialOf(true, 2080), std::tuple("a.test", 443, 2080));
    EXPECT_EQ(network.openSockets(), 0);
}

TEST_F(Http, EachPhaseHasItsOwnLimit)
{
    const auto timeToFail = [&] {
        const Stopwatch stopwatch;
        EXPECT_THROW(clock.await(get()), TimeoutError);
        EXPECT_EQ(network.openSockets(), 0);
        return stopwatch.elapsed();
    };
    answerWith(Reply::never());
    EXPECT_EQ(timeToFail(), 7s);

    // A body that trickles cannot stretch its limit.
    answerWith({.delay = 4s, .rawPieces = {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", "a", "b", "c", "d"}});
    EXPECT_EQ(timeToFail(), 4s + 9s);

    network.reach = [](const auto&) { return Reach{Reach::silent}; };
    EXPECT_EQ(timeToFail(), 10s);
}

TEST_F(Http, ReadsEveryFramingOfABody)
{
    const QByteArrayList answers[] = {
        {"HTTP/1.1 200 OK\r\nTransfer-Enc", "oding: chunked\r\n\r\n2\r\nhe", "\r\n3\r\nllo\r\n0\r\n\r\n"},
        {"HTTP/1.0 200 OK\r\n\r\nhel", "lo"},
        {"HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
    };
    for (const auto& pieces : answers) {
        answerWith({.delay = 1ms, .rawPieces = pieces});
        const HttpResponse response = clock.await(get());
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, "hello");
    }
}

TEST_F(Http, BrokenAnswersFailAndAreNotAskedForAgain)
{
    const QByteArray answers[] = {
        "",
        "SSH-2.0-OpenSSH\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\ncut",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\ncut\r\n",
        "HTTP/1.1 200 OK\r\nX: " + QByteArray(40'000, 'x'),
        "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(101, 'x'),
    };
    for (const QByteArray& bytes : answers) {
        answerWith({.rawPieces = {bytes}});
        EXPECT_THROW(clock.await(get()), HttpError) << bytes.left(50).constData();
    }
    EXPECT_EQ(network.requests.size(), std::ssize(answers));
}

TEST_F(Http, RedirectsKeepCredentialsOnTheirHostAndStayOnHttps)
{
    network.serve("a.test", [](const FakeNetwork::Request& request) {
        const QMap<QString, QString> next{
            {"/", "moved"}, {"/moved", "https://b.test/"}, {"/plain", "http://a.test/"}, {"/loop", "/loop"}};
        return Reply{.status = 302, .headers = {{"Location", next[request.target]}}};
    });
    network.serve("b.test", [](const auto&) { return Reply{"there"}; });
    HttpRequest request{Url::of("https://a.test/"), {{"authorization", "secret"}, {"user-agent", "us"}}};

    EXPECT_EQ(clock.await(client.fetch(request, kLimits)).body, "there");
    EXPECT_EQ(network.requests[1].headers["authorization"], "secret");
    EXPECT_EQ(network.requests[2].headers.keys(), QStringList({"host", "user-agent"}));

    EXPECT_EQ(clock.awaitError(get("https://a.test/plain")), "redirect to an unsafe address");
    EXPECT_EQ(clock.awaitError(get("https://a.test/loop")), "too many redirects");
    request.method = "POST";
    EXPECT_EQ(clock.await(client.fetch(request, kLimits)).status, 302);
}

TEST_F(Http, AHeaderValueCannotAddALine)
{
    answerWith({});
    EXPECT_THROW(clock.await(client.fetch({Url::of("https://a.test/"), {{"authorization", "a\r\nx: y"}}}, kLimits)),
                 HttpError);
    EXPECT_TRUE(network.dials.isEmpty());
}

TEST_F(Http, OpeningSendsNothingAndIdleConnectionsAreReusedForAWhile)
{
    answerWith({"ok"});
    const Url url = Url::of("https://a.test/");
    HttpConnection connection = clock.await(client.open(url, 10s));
    EXPECT_TRUE(network.requests.isEmpty());

    clock.await(client.send(std::move(connection), {url}, kLimits));
    clock.advance(19s);
    clock.await(get());
    EXPECT_EQ(network.dials.size(), 1);
    clock.advance(21s);
    EXPECT_EQ(network.openSockets(), 0);
}

TEST_F(Http, DestroyingTheClientAbortsItsCalls)
{
    answerWith(Reply::never());
    auto doomed = std::make_unique<HttpClient>(network, 10s);
    auto call = doomed->fetch({Url::of("https://a.test/")}, kLimits);
    clock.advance(1s);
    doomed.reset();

    EXPECT_EQ(clock.awaitError(std::move(call)), "connection cancelled");
    EXPECT_EQ(clock.steady(), 1s);
}

TEST_F(Http, UserAgentNamesTheWindowsBuildWhenItIsKnown)
{
    EXPECT_EQ(userAgent(system), "KivoVPN/" KIVO_VERSION "/Windows/10.0.22631");
    system.version.reset();
    EXPECT_EQ(userAgent(system), "KivoVPN/" KIVO_VERSION "/Windows");
}

}  // namespace
}  // namespace kivo
