/*
 * Simulates running cores and the servers behind them. Starting a core, as a process or through
 * the service, turns its document into a `Core` record that maps inbound ports to servers. From
 * then on `reach` judges dials and `seenAddress` answers address checks by looking those records
 * up. Whether a core lives is asked through its `alive` callback at each lookup, so a stopped core
 * loses its ports at once, while its record stays until the next core is added.
 */
#include "tests/fakes/engine/fake_vpn_world.h"

#include "common/operator_profile.h"

namespace kivo {
namespace {

using Reach = FakeNetwork::Reach;
using Reply = FakeNetwork::Reply;
using Request = FakeNetwork::Request;

QString hostOf(const Json& outbound)
{
    // Drops just the part after the last colon, the port, so a host with colons of its own stays
    // whole.
    return outboundAddressKey(outbound).value().section(u':', 0, -2);
}

/// A measuring core leads each inbound "ping-in-<n>" to the outbound "ping-<n>"; any other has one server for all.
QMap<quint16, QString> serversByPort(const Json& document)
{
    const auto& outbounds = json::elements(document.at("outbounds"));
    QMap<quint16, QString> servers;
    for (const Json& inbound : document.at("inbounds")) {
        // Removing "-in" turns the inbound tag "ping-in-3" into "ping-3", the tag of its own
        // outbound. An inbound without such a partner falls back to the document's proxy outbound.
        const auto own = std::ranges::find(outbounds, tagOf(inbound).remove("-in"), tagOf);
        // An inbound that names no port is filed under 0. `addCore` and `seenAddress` rely on that
        // key to find the TUN inbound.
        servers.insert(inbound.value("port", 0),
                       hostOf(own == outbounds.end() ? *templateProxyOutbound(document) : *own));
    }
    return servers;
}

/// The core's verdict on a document that holds an outbound to a refused server.
std::optional<QByteArray> refusalOf(const QByteArray& document, const QMap<QString, QString>& refused)
{
    const Json parsed = json::parse(document).value_or(nullptr);
    for (const Json& outbound : json::elements(json::member(parsed, "outbounds"))) {
        const auto endpoint = outboundAddressKey(outbound);
        // An outbound without an address gets an empty host, so `refused` should not hold an empty
        // key. The first refused server in document order decides the message.
        if (const QString host = endpoint ? endpoint->section(u':', 0, -2) : QString(); refused.contains(host)) {
            return ("Failed to start: main: failed to load config files: [stdin:] > infra/conf: failed to build "
                    "outbound config with tag " +
                    tagOf(outbound) + " > infra/conf: " + refused.value(host) + '\n')
                .toUtf8();
        }
    }
    return std::nullopt;
}

bool isForeignSite(const QString& host)
{
    return std::ranges::any_of(operator_profile::kForeignSites, [&](auto url) { return Url::of(url).host == host; });
}

}  // namespace

FakeVpnWorld::FakeVpnWorld(FakePlatform& computer) : host(computer.network), computer_(computer)
{
    installPrograms();
    serveEndpoints();
    computer.network.reach = [this](const FakeNetwork::Dial& dial) { return reach(dial); };
    // The service gives the same verdict as the app's own core process, wrapped in the exit code
    // 23 that `installPrograms` uses.
    service.judge = [this](const QByteArray& config) -> std::optional<QString> {
        const auto verdict = refusalOf(config, refusedServers);
        return verdict ? std::optional("xray exited with code 23: " + QString::fromUtf8(*verdict).trimmed())
                       : std::nullopt;
    };
    service.onCoreStarted = [this] {
        // Each start takes its own number. After a second start the counter is 2, so the first
        // core, which holds 1, stays dead although `coreRunning` is true again.
        const auto alive = [this, start = ++serviceStarts_] { return service.coreRunning && start == serviceStarts_; };
        addCore(service.config, alive, [this] { service.coreRunning = false; });
    };
}

void FakeVpnWorld::prepare(Engine& engine)
{
    FakeClock& clock = computer_.clock;
    Servers& servers = engine.servers;
    clock.await(engine.coreRunner.recoverAfterPreviousRun());
    if (clock.await(servers.subscription.setSubscriptionLink(FakeSubscriptionHost::link())) != LinkOutcome::applied)
        throw Error("the subscription was not taken");
    // Pings and the health check go on after the link is applied. Waiting for both keeps them from
    // running into the test's own steps, and clearing the requests afterwards leaves the test with
    // those it causes itself.
    clock.advanceUntil([&] { return !servers.latency.isPingingAll() && !servers.health.checkPending(); });
    service.requests.clear();
}

QString FakeVpnWorld::exitOf(const ServerEntry& server)
{
    // A server address ending in .7 leaves from the host number 107. A last part that is not a
    // number counts as 0 and gives 100.
    return FakeSubscriptionHost::address(100 + server.address.section(u'.', -1).toInt());
}

void FakeVpnWorld::carry(qint64 up, qint64 down)
{
    requireCore().counters.up += up;
    requireCore().counters.down += down;
}

void FakeVpnWorld::killCore()
{
    requireCore().kill();
}

void FakeVpnWorld::addCore(const QByteArray& document, std::function<bool()> alive, std::function<void()> kill)
{
    // Dead records go first. The list keeps the others in place, so pointers to living cores
    // remain valid.
    cores_.remove_if([](const Core& core) { return !core.alive(); });
    Core core{json::parse(document).value(), std::move(alive), std::move(kill)};
    core.servers = serversByPort(core.document);
    core.tun = core.servers.contains(0);
    // A listen text of "host:5000" gives the stats port 5000. Without a metrics section the port
    // stays unset, and `connectionCore` passes the core over.
    if (const auto listen = json::text(json::member(json::member(core.document, "metrics"), "listen")))
        core.statsPort = listen->section(u':', 1).toUShort();
    cores_.push_back(std::move(core));
}

FakeVpnWorld::Core* FakeVpnWorld::coreAt(quint16 port)
{
    const auto found = std::ranges::find_if(cores_, [&](const Core& core) {
        // A core answers on its stats port as well as on its inbound ports; an unset stats port
        // equals no number.
        return core.alive() && (core.statsPort == port || core.servers.contains(port));
    });
    return found == cores_.end() ? nullptr : &*found;
}

FakeVpnWorld::Core* FakeVpnWorld::connectionCore()
{
    const auto found = std::ranges::find_if(cores_, [](const Core& core) { return core.alive() && core.statsPort; });
    return found == cores_.end() ? nullptr : &*found;
}

FakeVpnWorld::Core& FakeVpnWorld::requireCore()
{
    if (Core* core = connectionCore())
        return *core;
    throw Error("no core runs");
}

void FakeVpnWorld::installPrograms()
{
    writeFile(Folders(computer_.system).core() + "/xray.exe", {});
    FakeProcesses& processes = computer_.processes;
    processes.install("xray", [this](FakeProcesses::Run& run) {
        // The verdict comes before `addCore`, so a refused core never opens a port.
        if (const auto verdict = refusalOf(run.command.input, refusedServers)) {
            run.print(*verdict);
            return run.exit(23);
        }
        // Both callbacks hold `run` by reference, so it has to outlive the record made here.
        addCore(run.command.input, [&run] { return run.running(); }, [&run] { run.exit(1); });
        run.print("[Warning] core: Xray started\n");
    });
    processes.install("tasklist", "\"explorer.exe\",\"4\",\"Console\",\"1\",\"1,024 K\"\r\n");
    processes.install("netstat", "");
    processes.install("powershell", "0 Private\r\n");
}

void FakeVpnWorld::serveEndpoints()
{
    using namespace operator_profile;
    FakeNetwork& network = computer_.network;
    for (const char* name : {kTraceHost, kTraceAddresses[0], kTraceAddresses[1]}) {
        network.serve(name, [this](const Request& request) {
            return Reply{"ip=" + seenAddress(request.dial).toUtf8() + "\nloc=NL\n"};
        });
    }
    for (const char* url : kEchoUrls)
        network.serve(Url::of(url).host,
                      [this](const Request& request) { return Reply{seenAddress(request.dial).toUtf8()}; });

    const auto noContent = [](const Request&) { return Reply{.status = 204}; };
    for (const auto& sites : {kDomesticSites, kForeignSites}) {
        for (const char* url : sites)
            network.serve(Url::of(url).host, noContent);
    }
    network.serve(kConnectivityHost, noContent);
    // Handlers are found by host alone, so the port is cut off the endpoint.
    network.serve(QString(kPresenceEndpoints.back()).section(u':', 0, 0), noContent);

    network.serve("127.0.0.1", [this](const Request& request) {
        // All loopback ports share this handler, and the dialed port picks the core. If that core
        // has ended since the dial, the answer is 502.
        const Core* core = coreAt(request.dial.port);
        if (!core)
            return Reply{.status = 502};
        const Json counters = {{"uplink", core->counters.up}, {"downlink", core->counters.down}};
        return Reply{json::encode({{"stats", {{"outbound", {{"proxy", counters}}}}}})};
    });
}

std::optional<Reach> FakeVpnWorld::reach(const FakeNetwork::Dial& dial)
{
    // Loopback is decided before `online`, because local ports keep working without a network.
    // They are open exactly while a living core holds them.
    if (dial.host == u"127.0.0.1")
        return Reach{coreAt(dial.port) ? Reach::open : Reach::refused};
    if (!online)
        return Reach{Reach::refused};
    if (dial.proxyPort) {
        const Core* core = coreAt(*dial.proxyPort);
        // A proxied dial is silent, not refused, when its core is gone or its server lets nothing
        // through. `foreignSitesBlocked` touches direct dials alone, so a blocked site can still
        // be reached through a proxy.
        if (!core || silentServers.contains(core->servers.value(*dial.proxyPort)))
            return Reach{Reach::silent};
    } else if (foreignSitesBlocked && isForeignSite(dial.host)) {
        return Reach{Reach::silent};
    }
    // No verdict: `FakeNetwork::decide` then applies its default for served hosts.
    return std::nullopt;
}

QString FakeVpnWorld::seenAddress(const FakeNetwork::Dial& dial)
{
    const Core* core = dial.proxyPort ? coreAt(*dial.proxyPort) : connectionCore();
    // Direct traffic keeps the home address unless a TUN core runs and is not bypassed. Proxied
    // traffic without a living core also shows the home address.
    if (!core || (!dial.proxyPort && (!core->tun || tunBypassed)))
        return kHomeAddress;
    const QString server = exitOf({.address = core->servers.value(dial.proxyPort.value_or(0))});
    // `forcedExit` replaces the address for proxied requests; traffic through the TUN still shows
    // the server's own.
    return dial.proxyPort ? forcedExit.value_or(server) : server;
}

}  // namespace kivo
