#pragma once

#include "app/engine/engine.h"
#include "tests/fakes/platform/fake_platform.h"
#include "tests/fakes/platform/fake_service.h"
#include "tests/fakes/servers/fake_subscription_host.h"

#include <list>

namespace kivo {

/// All that a real connect needs around a fake computer: the core's program, the service, a subscription whose servers
/// carry traffic, the public check endpoints, and Windows' tools. A core reads its document, opens its ports, serves
/// its counters and proxies to its server. The world takes over `FakeNetwork::reach`.
class FakeVpnWorld {
public:
    static constexpr char kHomeAddress[] = "192.0.2.77";

    explicit FakeVpnWorld(FakePlatform& computer);

    /// The one line of set-up: finds the service, takes the subscription and waits until it has been measured.
    void prepare(Engine& engine);

    /// 203.0.113.<n> leaves from 203.0.113.<100 + n>.
    static QString exitOf(const ServerEntry& server);

    /// The connection's core, the app's own or the service's, while it runs.
    bool coreRuns() { return connectionCore() != nullptr; }
    const Json& document() { return requireCore().document; }
    void carry(qint64 up, qint64 down);
    void killCore();

    FakeService service;
    FakeSubscriptionHost host;

    bool online = true;
    bool foreignSitesBlocked = false;
    /// The addresses of the servers that take connections and let nothing through.
    QSet<QString> silentServers;
    /// The addresses of the servers whose outbounds the core cannot build, with its words: it takes no document that
    /// holds one, as a real core does.
    QMap<QString, QString> refusedServers;
    /// In place of what the trace endpoint would see through a core.
    std::optional<QString> forcedExit;
    /// The computer's own traffic ignores the TUN core, as it does beside another VPN.
    bool tunBypassed = false;

private:
    struct Core {
        Json document;
        std::function<bool()> alive;
        std::function<void()> kill;
        QMap<quint16, QString> servers;  ///< By inbound port.
        std::optional<quint16> statsPort;
        bool tun = false;
        TrafficCounters counters;
    };

    void addCore(const QByteArray& document, std::function<bool()> alive, std::function<void()> kill);
    Core* coreAt(quint16 port);
    Core* connectionCore();
    Core& requireCore();

    void installPrograms();
    void serveEndpoints();
    std::optional<FakeNetwork::Reach> reach(const FakeNetwork::Dial& dial);
    QString seenAddress(const FakeNetwork::Dial& dial);

    FakePlatform& computer_;
    std::list<Core> cores_;
    int serviceStarts_ = 0;
};

}  // namespace kivo
