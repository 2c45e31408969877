// The HTTP client over the system's own TLS, against the lab's hosts.

#include "app/base/system_clock.h"
#include "app/net/http_client.h"
#include "app/net/local_proxy.h"
#include "app/platform/qt/qt_network.h"
#include "common/operator_profile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr auto kPatience = 30s;
constexpr char kExitAddress[] = "203.0.113.250";

Task<QString> traceThrough(const HttpClient& client, QString host, Duration patience)
{
    try {
        const HttpRequest request{.url = Url::parse("https://" + host + "/cdn-cgi/trace").value()};
        co_return (co_await client.fetch(request, HttpLimits::each(patience))).text();
    } catch (const Error& error) {
        co_return "failed: " + error.text();
    }
}

class HttpsTest : public testing::Test {
protected:
    std::string trace(const char* host, const HttpRoute& route) { return traces(host, route, 1).front(); }

    /// So many requests at once, each on a connection of its own.
    std::vector<std::string> traces(const char* host, const HttpRoute& route, int count, Duration patience = kPatience)
    {
        const HttpClient client(network, patience, route);
        std::vector<std::string> texts(count);
        std::vector<Task<>> requests;
        for (std::string& text : texts) {
            requests.push_back(
                [](const HttpClient& client, QString host, Duration patience, std::string& text) -> Task<> {
                    text = (co_await traceThrough(client, host, patience)).toStdString();
                }(client, host, patience, text));
        }
        auto all = whenAll(std::move(requests));
        Timer wakeUp;  // Qt may go on waiting after it has delivered the last event.
        wakeUp.startPeriodic(50ms, [] {});
        while (!all.isReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        spawn(std::move(all));
        return texts;
    }

    /// A core with an HTTP inbound that asks for the app's credentials, and an exit address of its own.
    HttpRoute startCore()
    {
        const quint16 port = network.reserveLocalPorts(1).first();
        const QString document = R"({
            "inbounds": [{"protocol": "http", "listen": "127.0.0.1", "port": %1,
                          "settings": {"accounts": [{"user": "%2", "pass": "%3"}]}}],
            "outbounds": [{"protocol": "freedom", "sendThrough": "%4"}]})";
        const auto& [user, password] = localProxyCredentials();
        qputenv("XRAY_LOCATION_ASSET", R"(C:\Program Files\KivoVPN\core)");
        core.start("C:/Program Files/KivoVPN/core/xray.exe", {"run", "-c", "stdin:"});
        core.write(document.arg(QString::number(port), user, password, kExitAddress).toUtf8());
        core.closeWriteChannel();
        for (QByteArray output; !output.contains("started") && core.waitForReadyRead();)
            output += core.readAll();
        return {.proxyPort = port};
    }

    void TearDown() override
    {
        core.kill();
        core.waitForFinished();
    }

    const HttpRoute fixedAddress{.fixedAddress = IpAddress::parse(QString(operator_profile::kTraceAddresses[0]))};
    SystemClock clock;
    QtNetwork network;
    QProcess core;
};

TEST_F(HttpsTest, SucceedsByEachRoute)
{
    EXPECT_THAT(trace(operator_profile::kTraceHost, {}), HasSubstr("ip=192.168."));
    EXPECT_THAT(trace(operator_profile::kTraceHost, fixedAddress), HasSubstr("h=trace.test"));
    EXPECT_THAT(trace(operator_profile::kTraceHost, startCore()), HasSubstr(std::string("ip=") + kExitAddress));
    EXPECT_THAT(trace(operator_profile::kTraceAddresses[1], {}), HasSubstr("ip=192.168."));
}

// Sockets set up their TLS on several threads, and Wine's TLS breaks when two set it up at once unless its calls take
// turns; some set-ups then fail with "Internal error". Under Wine each set-up costs milliseconds, so the last of them
// waits for thousands of others.
TEST_F(HttpsTest, ThousandsAtOnceAllSucceed)
{
    for (const std::string& text : traces(operator_profile::kTraceHost, {}, 2000, 4min))
        ASSERT_THAT(text, HasSubstr("ip=192.168."));
}

// The sockets ask for HTTP/1.1 by ALPN, which Qt's Windows backend sends only when built for it.
TEST_F(HttpsTest, AsksForHttp11ByAlpn)
{
    QSslSocket socket;
    QSslConfiguration configuration = socket.sslConfiguration();
    configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    socket.setSslConfiguration(configuration);
    socket.connectToHostEncrypted(operator_profile::kTraceHost, 443);
    ASSERT_TRUE(socket.waitForEncrypted(30'000)) << socket.errorString().toStdString();
    EXPECT_EQ(socket.sslConfiguration().nextNegotiatedProtocol(), "http/1.1");
}

TEST_F(HttpsTest, CertificateThatDoesNotProveTheNameFailsOnEachRoute)
{
    const std::pair<const char*, const char*> hosts[] = {
        {"impostor.test", "failed: The host name did not match"},                // Its certificate is for another name.
        {"stranger.test", "failed: The issuer certificate could not be found"},  // Its authority is nobody's.
    };
    for (const HttpRoute& route : {HttpRoute{}, fixedAddress, startCore()}) {
        for (const auto& [host, failure] : hosts)
            EXPECT_THAT(trace(host, route), StartsWith(failure)) << host;
    }
}

}  // namespace
}  // namespace kivo
