// The builder's documents in a real core, v2ray, on the loopback interface. Every connection ends at one listener,
// which tells the route by the address that the connection comes from.

#include "app/corecfg/core_config.h"
#include "app/corecfg/ping_config.h"
#include "app/corecfg/route_check.h"
#include "app/net/local_proxy.h"
#include "tests/fakes/base/fake_clock.h"
#include "tests/fakes/corecfg/core_folder.h"
#include "tests/fakes/corecfg/panel.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// A VLESS server admits a client by its id, so the links and the server's inbounds must carry the
// same one.
constexpr char kUserId[] = "6b69766f-6c61-4000-8000-000000000001";
constexpr char kLoopback[] = "127.0.0.1";

// Owns one running core. The constructor returns after the core has reported its start, and
// otherwise throws, so an existing object can be connected to at once. The destructor ends the
// process.
class V2ray {
public:
    V2ray(const Json& document, const CoreFolder& folder)
    {
        // This replaces the inherited environment. The first variable leads the core to the geo
        // files of the folder, the second makes it trust the certificate generated for the tls
        // server.
        process_.setEnvironment(
            {"V2RAY_LOCATION_ASSET=" + folder.path(), "SSL_CERT_FILE=" + folder.path() + "/trusted.pem"});
        // With both streams merged, the start message is found on either of them, and an error
        // text ends up in the exception.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start("v2ray", {"-config", "stdin:"});
        process_.write(json::encode(document));
        // The core reads its configuration up to the end of input, so it would wait forever if the
        // channel stayed open.
        process_.closeWriteChannel();
        // Output is collected over several reads because the word may arrive in pieces. The wait
        // returns false when the process exits or the time runs out.
        for (QByteArray output; !output.contains("started"); output += process_.readAll()) {
            if (!process_.waitForReadyRead())
                throw std::runtime_error("v2ray did not start: " + output.toStdString());
        }
    }

    ~V2ray()
    {
        process_.kill();
        // Waiting for the end releases the ports before anything else tries to listen on them.
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

// Runs a server core with three VLESS inbounds for the whole test, and a client core on the
// document under test. Traffic goes from a test socket through the client to one of the servers,
// or directly, and then to the destination. Members are destroyed in reverse order, so both cores
// stop before the listener and the folder vanish.
class RealCore : public testing::Test {
protected:
    RealCore()
    {
        // Without this, a proxy set for the application could take over the loopback traffic.
        destination.setProxy(QNetworkProxy::NoProxy);
        destination.listen(QHostAddress::LocalHost);
        // The seven listeners are open at the same time, so the system has to hand out seven
        // different ports. Three of them go to the servers and four remain for the client's
        // inbounds.
        QTcpServer reserved[7];
        for (QTcpServer& listener : reserved) {
            listener.setProxy(QNetworkProxy::NoProxy);
            listener.listen(QHostAddress::LocalHost);
            ports.append(listener.serverPort());
        }
        addServer("tcp", "", Json::object());
        addServer("ws", "type=ws&path=/w", R"({"network": "ws", "wsSettings": {"path": "/w"}})"_ordered);
        addServer("tls", "security=tls",
                  {{"security", "tls"}, {"tlsSettings", {{"certificates", Json::array({certificate()})}}}});
        // The ports must be free again before the core starts, since it listens on them itself.
        for (QTcpServer& listener : reserved)
            listener.close();
        serverCore.emplace(serverDocument, folder);
    }

    /// Starts a core on the document, with nothing changed but that "direct" leads to our listener too.
    void startClient(Json document)
    {
        for (Json& outbound : document["outbounds"]) {
            // Targets such as a.test do not exist, so a direct connection has to be redirected to
            // be seen at all.
            if (outbound["protocol"] == "freedom")
                outbound["settings"] = toDestination();
        }
        // An earlier client is destroyed first, which frees its ports for the new one. A test may
        // therefore start several clients in turn.
        clientCore.emplace(document, folder);
    }

    /// The name of the server that carried a connection, "direct", "block", or "refused" by the inbound.
    QString routeOf(const QString& target, int port, bool withCredentials = false)
    {
        QTcpSocket client;
        client.setProxy(QNetworkProxy::NoProxy);
        // There is no separate wait for the connection: the request is queued, and the wait for
        // the answer covers both.
        client.connectToHost(QHostAddress::LocalHost, port);
        const QByteArray credentials = "Proxy-Authorization: " + localProxyCredentials().basicAuthorization() + "\r\n";
        client.write("CONNECT " + target.toUtf8() + " HTTP/1.1\r\n" + (withCredentials ? credentials : "") + "\r\n");
        if (!client.waitForReadyRead() || !client.readAll().startsWith("HTTP/1.1 200"))
            return "refused";

        // A 200 says that the inbound took the request, not where it leads, as a blocked target
        // gets that far too. Some data has to follow before the route shows.
        client.write("GET / HTTP/1.1\r\nHost: " + target.toUtf8() + "\r\n\r\n");
        // Two short waits alternate, as either side may speak first: the destination gets a
        // connection, or the core closes the client's. Twenty seconds bound the whole loop.
        for (const QDeadlineTimer deadline(20s); !deadline.hasExpired(); client.waitForDisconnected(1)) {
            if (destination.waitForNewConnection(1))
                return exits.value(destination.nextPendingConnection()->peerAddress().toString());
            if (client.state() == QAbstractSocket::UnconnectedState)
                return "block";
        }
        return "no answer";
    }

    /// Each case is a target and its expected route, which both the core and the route check must find.
    void expectAgreement(const RouteCheckSetup& setup, const QList<std::pair<QString, QString>>& cases)
    {
        // The names of the servers do not resolve, so the loopback address is passed in directly,
        // and through the map for the other servers that rules may choose.
        startClient(buildCoreConfig(setup.server, {.httpPort = ports[0],
                                                   .split = setup.split,
                                                   .serviceRules = setup.serviceRules,
                                                   .serverTemplate = setup.serverTemplate,
                                                   .serverAddress = kLoopback,
                                                   .addressMap = addressMap,
                                                   .geoCatalog = clock.await(geoCatalogFor(folder.path()))}));
        for (const auto& [input, expected] : cases) {
            const RouteCheckTarget target = parseRouteCheckInput(input).value();
            // Hosts that are not in the table get no address, and the check then has to judge them
            // by name alone.
            const auto address = IpAddress::parse(json::textForm(json::member(hosts, target.host.toStdString())));
            const RouteVerdict verdict =
                clock.await(runRouteCheck(setup, target, address ? QList{*address} : QList<IpAddress>())).verdict;
            // The kind serves as an index, so this order must follow the values of the
            // enumeration: VPN, direct, block. A verdict without a server of its own means the
            // server of the connection.
            const QStringList names = {verdict.server.value_or(setup.server).name, "direct", "block"};
            EXPECT_EQ(names[int(verdict.kind)], expected) << "route check of " << input.toStdString();
            EXPECT_EQ(routeOf(target.host + ':' + QString::number(target.port), ports[0]), expected)
                << input.toStdString();
        }
    }

    FakeClock clock;
    CoreFolder folder;
    // After construction these are the four ports that no server has taken.
    QList<int> ports;
    ServerList servers;
    AddressMap addressMap;
    const Json hosts =
        R"({"home.test": "198.51.100.5", "abroad.test": "198.51.100.200", "video.test": "198.51.100.6"})"_ordered;

private:
    void addServer(const QString& name, const QString& query, const Json& stream)
    {
        // Taking from the end leaves the front of the list to the tests, which use ports[0]
        // onwards.
        const int port = ports.takeLast();
        const QString exit = QString("127.0.0.%1").arg(servers.size() + 2);
        // All four values go into one call, so a percent sign inside a value is not taken for a
        // placeholder.
        servers.append(
            parseServerLink(QString("vless://%1@%2.test:%3?%4#%2").arg(kUserId, name, QString::number(port), query))
                .value());
        addressMap.insert(servers.last().address, kLoopback);
        exits.insert(exit, name);

        const Json settings = {{"clients", Json::array({Json{{"id", kUserId}}})}, {"decryption", "none"}};
        serverDocument["inbounds"].push_back({{"tag", name},
                                              {"listen", kLoopback},
                                              {"port", port},
                                              {"protocol", "vless"},
                                              {"settings", settings},
                                              {"streamSettings", stream}});
        // The exit address is set as the source of the outgoing connection, and this is what the
        // destination recognises.
        serverDocument["outbounds"].push_back(
            {{"tag", name}, {"protocol", "freedom"}, {"sendThrough", exit}, {"settings", toDestination()}});
        // Without this rule the core would send everything out by its first outbound, and each
        // server would look like "tcp".
        serverDocument["routing"]["rules"].push_back({{"type", "field"}, {"inboundTag", name}, {"outboundTag", name}});
    }

    // Makes a certificate that is its own authority. The chain goes to trusted.pem, where the
    // client core finds it, and the whole result, with the key, goes to the server. It has to run
    // before a core starts, because the core reads the file by itself.
    Json certificate() const
    {
        QProcess tool;
        tool.start("v2ctl", {"cert", "-ca", "-domain", "tls.test"});
        tool.waitForFinished();
        const Json made = json::parse(tool.readAllStandardOutput()).value();
        folder.write("trusted.pem", json::texts(made["certificate"])->join('\n').toUtf8());
        return made;
    }

    // The port is known once the destination listens, so this must not be called earlier.
    Json toDestination() const { return {{"redirect", QString("127.0.0.1:%1").arg(destination.serverPort())}}; }

    QTcpServer destination;
    QHash<QString, QString> exits = {{kLoopback, "direct"}};
    Json serverDocument;
    std::optional<V2ray> serverCore;
    std::optional<V2ray> clientCore;
};

TEST_F(RealCore, PingDocumentReachesEachServerOverItsTransport)
{
    // There are four ports for three servers, and the fourth stays unused.
    startClient(
        buildPingConfig({{servers[0]}, {servers[1]}, {servers[2]}}, ports, addressMap, kLoopback, false).document);
    for (qsizetype i = 0; i < servers.size(); ++i)
        EXPECT_EQ(routeOf("a.test:80", ports[i], true), servers[i].name);
    EXPECT_EQ(routeOf("a.test:80", ports[0]), "refused");
}

TEST_F(RealCore, ProbeGoesThroughTheServerWhateverTheRulesSay)
{
    // The block rule for a.test applies to the ordinary inbound but must not reach the probe,
    // which would otherwise report a working server as dead.
    startClient(buildCoreConfig(servers[2], {.httpPort = ports[0],
                                             .probePort = ports[1],
                                             .split = {.userRules = {{false, "a.test", RuleAction::block}}},
                                             .serverAddress = kLoopback}));
    EXPECT_EQ(routeOf("a.test:80", ports[0]), "block");
    EXPECT_EQ(routeOf("a.test:80", ports[1], true), "tls");
    EXPECT_EQ(routeOf("a.test:80", ports[1]), "refused");
}

TEST_F(RealCore, RouteCheckAgreesOnUserAndServiceRules)
{
    // The first rule names a list that does not exist and must not spoil the rules after it. The
    // mail rule stands before the one for shop.test, so a.mail.shop.test goes to ws and shop.test
    // directly.
    const SplitChoices choices{.userRules = {
                                   {false, "geosite:missing", RuleAction::block},
                                   {false, "mail.shop.test", RuleAction::proxy, servers[1].serverKey()},
                                   {false, "shop.test", RuleAction::direct},
                                   {false, "пример.рф", RuleAction::block},
                                   {false, "geosite:video", RuleAction::proxy, servers[2].serverKey()},
                                   {true, "10.1.0.0/16", RuleAction::block},
                                   {true, "geoip:home", RuleAction::direct},
                                   {true, "203.0.113.64/26", RuleAction::block},
                               }};
    // The port range ends at 8100 inclusive, so r1.test goes directly at 8100 and through tcp at
    // 8101. "full:" covers exact.test but not a.exact.test.
    const RuleList serviceRules = R"([
        {"type": "field", "domain": ["geosite:ads", "full:exact.test"], "outboundTag": "block"},
        {"type": "field", "domain": ["regexp:^r\\d\\."], "port": "80,8000-8100", "outboundTag": "direct"},
        {"type": "field", "network": "udp", "outboundTag": "block"}])"_ordered.get<RuleList>();

    expectAgreement({servers[0], nullptr, false, splitRoutingFor(choices, servers, {}), serviceRules, folder.path()},
                    {
                        {"other.test", "tcp"},        {"a.mail.shop.test", "ws"},  {"shop.test", "direct"},
                        {"myshop.test", "tcp"},       {"www.пример.рф", "block"},  {"video.test", "tls"},
                        {"cdn7.stream.test", "tls"},  {"cdnx.stream.test", "tcp"}, {"banner.shop.test", "direct"},
                        {"topbanners.test", "block"}, {"exact.test", "block"},     {"a.exact.test", "tcp"},
                        {"r1.test:8100", "direct"},   {"r1.test:8101", "tcp"},     {"10.1.2.3", "direct"},
                        {"198.51.100.127", "direct"}, {"198.51.100.128", "tcp"},   {"203.0.113.65", "block"},
                        {"home.test", "tcp"},
                    });
}

TEST_F(RealCore, RouteCheckAgreesOnTemplatesThatLookNamesUp)
{
    // The hosts table answers the names used here, so the DNS server on the loopback address needs
    // no listener. The address rule stands before the domain rule, which is what separates the two
    // strategies.
    Json config = R"({"dns": {"servers": ["127.0.0.1"]}, "routing": {"rules": [
        {"type": "field", "ip": ["geoip:home"], "outboundTag": "direct"},
        {"type": "field", "domain": ["geosite:video"], "outboundTag": "block"}]}})"_ordered;
    config["dns"]["hosts"] = hosts;
    const Json outbound = buildCoreConfig(servers[1], {})["outbounds"][0];

    for (const auto& [strategy, video] : {std::pair{"IPIfNonMatch", "block"}, {"IPOnDemand", "direct"}}) {
        config["routing"]["domainStrategy"] = strategy;
        expectAgreement(
            {.server = servers[1], .serverTemplate = panelTemplate({outbound}, config), .coreFolder = folder.path()},
            {{"home.test", "direct"}, {"abroad.test", "ws"}, {"video.test", video}});
    }
}

}  // namespace
}  // namespace kivo
