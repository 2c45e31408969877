/*
 * Drives the connection through scripted faults of servers, network and service on a simulated
 * clock, and checks its status, its messages and the order of its attempts. Tests prepare the
 * fakes first, then toggle, switch or reconnect, and let time pass until a state is reached. Core
 * starts are read back from the log as a string of digits, so 122 means server 1 once and then
 * server 2 twice. AfterCrashTest begins instead with a service that still holds a tunnel and a
 * block which the previous run never released.
 */
#include "app/base/codecs.h"
#include "tests/fakes/engine/test_engine.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

const QString kSilent = "Сервер не отвечает. Попробуйте другую локацию.";
const QString kInternetClosed = "интернет закрыт: включён kill switch";

struct ConnectionTest : testing::Test, TestEngine {
    void silenceAll()
    {
        for (const ServerEntry& entry : servers.catalog.servers())
            silentServers.insert(entry.address);
    }

    /// The last digits of the addresses for which cores were started.
    QString started() const
    {
        QString digits;
        for (const QString& line : log.lines.filter("vpn: start 203"))
            digits += line.section(u':', 1, 1).back();
        return digits;
    }

    /// The seconds between a failure and the next start, over so many starts.
    QList<qint64> pausesUntil(qsizetype starts)
    {
        // Each round waits for a new failure and measures the time to the next start, cut down to
        // whole seconds. If no start follows within a minute the list ends early, which is how a
        // test sees that the attempts have stopped.
        QList<qint64> pauses;
        while (started().size() < starts) {
            const qsizetype failures = log.count(" failed: ");
            clock.advanceUntil([&] { return log.count(" failed: ") > failures; });
            const Stopwatch pause;
            const QString before = started();
            if (!clock.advanceUntil([&] { return started() != before; }, 1min))
                break;
            pauses.append(pause.elapsed() / 1s);
        }
        return pauses;
    }

    bool released() const { return !service.coreRunning && !service.killSwitchOn && !service.connected(); }
};

// Connecting

TEST_F(ConnectionTest, ProxyModePointsWindowsAtTheCoreAndPutsItBack)
{
    connection.setVpnMode(VpnMode::proxy);
    toggle();
    ASSERT_EQ(connection.status(), VpnStatus::connected);
    EXPECT_EQ(connection.exitInfo(), (ExitInfo{exitOf(server(0)), "NL"}));
    EXPECT_EQ(systemProxy(), SystemProxy::serverAt(document()["inbounds"][0]["port"].get<quint16>()));
    EXPECT_TRUE(storedSettings().vpnOn);
    EXPECT_FALSE(connection.bypassWarning());

    toggle();
    EXPECT_EQ(connection.status(), VpnStatus::disconnected);
    EXPECT_FALSE(coreRuns() || connection.currentServer() || connection.exitInfo() || storedSettings().vpnOn);
    EXPECT_EQ(systemProxy(), "");
    // Proxy mode must work without the service, so not one request may reach it.
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_FALSE(log.contains("user-id"));
}

TEST_F(ConnectionTest, TunRunsInTheServiceUnlessTheAppIsElevated)
{
    settings.killSwitch = true;
    toggle();
    EXPECT_TRUE(service.coreRunning && service.killSwitchOn && coreRunner.tunActive());
    toggle();
    EXPECT_TRUE(released());
    EXPECT_FALSE(coreRunner.tunActive());

    system.elevated = true;
    toggle();
    // The core now runs while the service holds nothing, so it belongs to the app itself. The
    // block is the service's work, hence the kill switch is still set but not effective.
    EXPECT_TRUE(coreRuns() && coreRunner.tunActive() && released());
    EXPECT_FALSE(connection.killSwitchEffective());
    EXPECT_EQ(systemProxy(), "");
}

TEST_F(ConnectionTest, WithoutTheServiceAUserIsAskedAndAnAutomaticConnectWaits)
{
    service.installed = false;
    clock.await(coreRunner.recoverAfterPreviousRun());
    toggle();
    EXPECT_TRUE(connection.serviceNeeded());

    // Unlike the toggle, an automatic connect keeps waiting: it must still be alive after 30
    // seconds to notice that the service has appeared.
    spawn(connection.connect({.automatic = true}));
    clock.advance(30s);
    service.installed = true;
    EXPECT_TRUE(reaches(VpnStatus::connected, 15s));
    EXPECT_FALSE(connection.serviceNeeded());
}

TEST_F(ConnectionTest, RefusesBesideAnotherVpnAndWithoutServers)
{
    network.adapters.append({"WireGuard Tunnel", {*IpAddress::parse(u"10.8.0.2")}});
    processes.install("route", "0.0.0.0  128.0.0.0  On-link  10.8.0.2  5\r\n");
    toggle();
    EXPECT_TRUE(message().contains("другой VPN (WireGuard Tunnel)"));

    servers.catalog.setServers({});
    toggle();
    EXPECT_EQ(message(), "Нет доступных серверов");
    // Each refusal counts as a failure of its own, although neither got as far as starting a core.
    EXPECT_EQ(connection.failureRevision(), 2);
    EXPECT_EQ(started(), "");
}

TEST_F(ConnectionTest, AutomaticChoiceTriesThreeServersInAPass)
{
    host.addServer("Fourth");
    clock.await(servers.subscription.refreshSubscription({.force = true}));
    silenceAll();
    toggle();
    // The fourth server is silent too, but the pass ends before reaching it.
    EXPECT_EQ(started(), "123");
    EXPECT_EQ(message(), kSilent);
    EXPECT_TRUE(released());
}

TEST_F(ConnectionTest, AServerThatTheCoreRefusesFailsWithItsWordsAndTheNextOneConnects)
{
    refusedServers = {{"203.0.113.1", R"(VLESS users: invalid "flow": bogus)"}};
    toggle();
    EXPECT_EQ(connection.status(), VpnStatus::connected);
    EXPECT_EQ(started(), "12");
    EXPECT_TRUE(
        log.contains(R"(vpn: 203.0.113.1 failed: Не удалось запустить ядро VPN: VLESS users: invalid "flow": bogus)"));
    EXPECT_TRUE(log.contains(R"(ping: the core cannot take «Amsterdam»: VLESS users: invalid "flow": bogus)"));
    // The refused server is not dropped from the automatic choice; it moves behind the others.
    EXPECT_EQ(servers.choice.autoCandidates().last().name, server(0).name);
}

TEST_F(ConnectionTest, AnExitThatIsTheHomeAddressIsAFailure)
{
    servers.choice.selectServer(server(1));
    // The tunnel seems to work here, but the exit address equals the one without a VPN, so traffic
    // is not going through the server.
    forcedExit = kHomeAddress;
    toggle();
    EXPECT_TRUE(message().startsWith("Подключение не изменило IP-адрес"));
    EXPECT_TRUE(released());
}

TEST_F(ConnectionTest, SilentServerGivesWayToItsFallbackUntilTheNetworkChanges)
{
    servers.choice.selectServer(server(0));
    settings.serverFallbacks = {{server(0).addressKey(), server(2).addressKey()}};
    silentServers = {server(0).address};
    toggle();
    EXPECT_TRUE(log.contains("checking again"));
    EXPECT_EQ(connection.currentServer(), server(2));
    EXPECT_EQ(connection.fallbackOrigin(), server(0));

    silentServers.clear();
    clock.advance(1min);
    network.adapters.append({"Wi-Fi", {*IpAddress::parse(u"10.0.0.5")}});
    clock.advance(10s);
    // The digits read as the selected server, its fallback, and the selected server again after
    // the new adapter appeared.
    EXPECT_EQ(started(), "131");
    EXPECT_FALSE(connection.fallbackOrigin());
}

TEST_F(ConnectionTest, SilenceOnAWhitelistNetworkNamesAServerWithAFallback)
{
    settings.serverFallbacks = {{server(1).addressKey(), server(2).addressKey()}};
    foreignSitesBlocked = true;
    silenceAll();
    servers.choice.selectServer(server(0));
    toggle();
    // Server 0 has no fallback, so the message points to Berlin, the one server that has.
    EXPECT_TRUE(message().endsWith("например «🇩🇪 Berlin».")) << message().toStdString();

    servers.choice.selectServer(server(1));
    toggle();
    EXPECT_EQ(message(), kSilent);
    // The first toggle gave the 1. The second tried server 2 and then its fallback 3, so there was
    // no better server left to suggest.
    EXPECT_EQ(started(), "123");
}

TEST_F(ConnectionTest, AutomaticConnectMakesThreePassesThenTellsTheDesktop)
{
    servers.choice.selectServer(server(0));
    silenceAll();
    state.setWindowShown(false);
    spawn(connection.connect({.automatic = true}));
    // Three passes have two pauses between them. The fourth start never comes, so the list ends
    // through the one-minute limit.
    EXPECT_EQ(pausesUntil(4), (QList<qint64>{2, 4}));
    EXPECT_EQ(connection.status(), VpnStatus::disconnected);
    EXPECT_EQ(decodeBase64Text(processes.runs("powershell").last()->command.environment["KIVO_TEXT"]),
              "KivoVPN\n" + kSilent);
}

TEST_F(ConnectionTest, ChangesMadeWhileConnectingAreAppliedOnceConnected)
{
    // Holding back the answer to START for three seconds lets the changes below fall into the
    // middle of the connect.
    service.postpone("START", 3s);
    spawn(connection.toggleConnection());
    clock.advance(2s);
    connection.setKillSwitch(true);
    servers.choice.selectServer(server(2));
    EXPECT_TRUE(connection.applySplitSettings({.appsMode = AppsMode::bypass, .excludedApps = {"game.exe"}}));
    clock.advance(1min);

    // One further start carries all three changes; a restart for each would give more digits.
    EXPECT_EQ(started(), "13");
    EXPECT_TRUE(service.killSwitchOn);
    EXPECT_TRUE(service.config.contains("Game.exe"));
    // Applying equal settings again reports that nothing changed.
    EXPECT_FALSE(connection.applySplitSettings({.appsMode = AppsMode::bypass, .excludedApps = {"game.exe"}}));
}

// Cancelling

TEST_F(ConnectionTest, DisconnectCancelsAConnectInItsPrechecks)
{
    spawn(connection.toggleConnection());
    spawn(connection.disconnect());
    clock.advance(1min);
    EXPECT_EQ(started(), "");

    // The cancelled request does not stand in the way of the next.
    spawn(connection.connect());
    spawn(connection.disconnect());
    // Two connects and a disconnect overlap here, and only the last connect may start a core.
    clock.await(connection.connect());
    EXPECT_EQ(started(), "1");
}

TEST_F(ConnectionTest, ASecondDisconnectEndsWithTheFirstWhichWaitsForTheStart)
{
    settings.killSwitch = true;
    service.postpone("START", 10s);
    spawn(connection.toggleConnection());
    clock.advance(2s);
    spawn(connection.toggleConnection());
    // The start is still unanswered at this point. Were this disconnect to return before the first
    // one had finished, the service could still hold the tunnel and the block.
    clock.await(connection.disconnect());
    EXPECT_EQ(connection.status(), VpnStatus::disconnected);
    EXPECT_TRUE(released());
}

// Reconnecting

TEST_F(ConnectionTest, ReconnectBeginsWithItsServerGoesRoundTheOthersAndGivesUp)
{
    servers.choice.selectServer(server(1));
    toggle();
    // Back to automatic choice once connected to server 2; with a server still selected the
    // reconnect would have no reason to try the others.
    settings.selectedId.reset();
    silenceAll();
    connection.reconnect();
    EXPECT_TRUE(connection.reconnecting() && !connection.exitInfo());
    EXPECT_EQ(pausesUntil(6), (QList<qint64>{2, 4, 6, 8}));
    ASSERT_TRUE(reaches(VpnStatus::disconnected));
    // The first 2 is the toggle. The reconnect then makes five attempts, 2, 1, 3, 1, 2, with the
    // four pauses above between them.
    EXPECT_EQ(started(), "221312");
    EXPECT_EQ(message(), "Связь с VPN-сервером потеряна, восстановить её не удалось. VPN отключён.\n" + kSilent);
    // Giving up does not change the user's wish: the stored switch stays on although the VPN is
    // off.
    EXPECT_TRUE(released() && settings.vpnOn);
}

TEST_F(ConnectionTest, AttemptsWithoutANetworkDoNotCount)
{
    toggle();
    const auto since = connection.connectedAt();
    online = false;
    connection.reconnect({.keepSince = true});
    clock.advance(1h);
    online = true;
    ASSERT_TRUE(reaches(VpnStatus::connected, 10s));
    // One start belongs to the toggle and two to the reconnect, although an hour went by offline.
    // Counted attempts would have used up the reconnect long before.
    EXPECT_EQ(started(), "111");
    EXPECT_EQ(connection.connectedAt(), since);
}

TEST_F(ConnectionTest, AnOnLinkDefaultRouteIsANetwork)
{
    // The gateway column holds the word On-link instead of an address, so a parser that insists on
    // an address would report no network.
    processes.install("route", "0.0.0.0  0.0.0.0  On-link  192.168.1.10  5\r\n");
    EXPECT_TRUE(clock.await(hasNetwork(platform)));
}

TEST_F(ConnectionTest, FailedSwitchTurnsTheVpnOffUnlessTheKillSwitchHolds)
{
    silentServers = {server(1).address};
    toggle();
    connection.switchTo(server(1));
    ASSERT_TRUE(reaches(VpnStatus::disconnected));
    EXPECT_EQ(message(), "Не удалось подключиться к выбранной локации. VPN отключён.\n" + kSilent);
    // Server 1 connects, then server 2 is started twice before the VPN goes off.
    EXPECT_EQ(started(), "122");

    settings.killSwitch = true;
    toggle();
    connection.switchTo(server(1));
    ASSERT_TRUE(reaches(VpnStatus::connected));
    // With the kill switch, turning off would lift the block, so after three starts on server 2
    // the connection returns to server 1.
    EXPECT_EQ(started(), "122" + QString("12221"));
}

// The kill switch

TEST_F(ConnectionTest, WithTheKillSwitchAReconnectNeverGivesUpOrLiftsTheBlock)
{
    settings.killSwitch = true;
    servers.choice.selectServer(server(0));
    toggle();
    silenceAll();
    connection.reconnect();
    // The pauses grow by two seconds and stay at 12.
    EXPECT_EQ(pausesUntil(9), (QList<qint64>{2, 4, 6, 8, 10, 12, 12}));
    EXPECT_TRUE(message().contains(kInternetClosed));

    // Even an empty server list and a service that does not answer START must not end the
    // reconnect, since ending it would open the internet.
    servers.catalog.setServers({});
    service.staySilent("START");
    clock.advance(10min);
    silentServers.clear();
    EXPECT_TRUE(reaches(VpnStatus::connected));
    EXPECT_FALSE(service.commands().contains("KILLSWITCH OFF") || service.commands().contains("STOP"));
}

TEST_F(ConnectionTest, ABlockThatTheServiceRefusedIsNeverClaimed)
{
    const QString refusal = "Kill switch не включился: no filtering engine";
    // Each call queues one answer, so there are enough refusals for the toggle and for the
    // attempts of the reconnect.
    for (int times = 0; times < 20; ++times)
        service.answer("KILLSWITCH ON", "ERR no filtering engine");
    settings.killSwitch = true;
    toggle();
    EXPECT_EQ(connection.status(), VpnStatus::connected);
    EXPECT_EQ(message(), refusal);

    silenceAll();
    connection.reconnect();
    ASSERT_TRUE(clock.advanceUntil([&] { return !message().isEmpty(); }));
    // The message must give the refusal and not say that the internet is closed, because without
    // the block it is open.
    EXPECT_EQ(message(), refusal);
    EXPECT_TRUE(connection.reconnecting());
}

TEST_F(ConnectionTest, TheBlockOfATimedOutStartIsReleasedEvenIfThatTakesAnotherTry)
{
    settings.killSwitch = true;
    servers.choice.selectServer(server(0));
    service.staySilent("START");
    // The STOP that cleans up after the timed-out START is lost as well, so release depends on a
    // later try within the 21 seconds.
    service.staySilent("STOP");
    toggle();
    EXPECT_EQ(message(), "Служба KivoVPN не отвечает");
    clock.advance(21s);
    EXPECT_TRUE(released());
}

TEST_F(ConnectionTest, AServiceThatDoesNotLetGoAtStartUpStillCountsAsHoldingATunnel)
{
    service.killSwitchOn = service.coreRunning = true;
    // Until the service confirms the release, tunActive has to assume that the tunnel is still
    // there.
    service.answer("KILLSWITCH OFF", "ERR access denied");
    clock.await(coreRunner.recoverAfterPreviousRun());
    EXPECT_TRUE(coreRunner.tunActive());

    clock.advance(21s);
    EXPECT_TRUE(released());
    EXPECT_FALSE(coreRunner.tunActive());
}

/// The next run of the app, after a crash that left the service its tunnel and its block.
struct AfterCrashTest : ConnectionTest {
    AfterCrashTest()
    {
        settings.killSwitch = settings.vpnOn = true;
        const auto crashed = clock.await(ServiceLink::connectService(service));
        clock.await(crashed->setKillSwitch(true));
        clock.await(crashed->startConfig(json::encode(buildCoreConfig(server(0), {.tun = true, .statsPort = 9}))));
        crashed->close();
        // The flag makes recovery leave the block in place for the pending start to take over;
        // without it, recovery sends KILLSWITCH OFF. It must run before the pending start begins.
        clock.await(coreRunner.recoverAfterPreviousRun(true));
        connection.beginPendingStart();
    }
};

TEST_F(AfterCrashTest, TheConnectTakesOverWithoutLiftingTheBlock)
{
    clock.await(connection.finishPendingStart());
    EXPECT_EQ(connection.status(), VpnStatus::connected);
    // The crashed run spoke to the service directly and logged no start, so this digit is the new
    // connect's.
    EXPECT_EQ(started(), "1");
    EXPECT_FALSE(service.commands().contains("KILLSWITCH OFF") || connection.startPending());
}

TEST_F(AfterCrashTest, CancellingThePendingStartReleasesTheService)
{
    EXPECT_EQ(connection.effectiveStatus(), VpnStatus::connecting);
    toggle();
    EXPECT_TRUE(released());
    // The toggle has already cancelled the pending start, so finishing it must not connect after
    // all.
    clock.await(connection.finishPendingStart());
    EXPECT_EQ(started(), "");
    EXPECT_FALSE(settings.vpnOn);
}

TEST_F(AfterCrashTest, AStartThatCannotBeginReleasesTheService)
{
    servers.catalog.setServers({});
    clock.await(connection.finishPendingStart());
    clock.settle();
    EXPECT_TRUE(released());
    EXPECT_EQ(connection.effectiveStatus(), VpnStatus::disconnected);
}

}  // namespace
}  // namespace kivo
