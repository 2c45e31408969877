/*
 * Checks the sharing of the VPN with devices on the local network: which addresses are offered,
 * how port, blocked devices and firewall rule follow the settings, and which devices are listed.
 * The fixture turns sharing on before each test, so a toggle brings up a core that shares. Tests
 * then change settings during or after a connect and inspect the configuration and commands that
 * reached the service.
 */
#include "tests/fakes/engine/test_engine.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

NetworkInterface adapter(const QString& name, const QString& address, int index)
{
    return {name, {IpAddress::parse(address).value()}, index};
}

TEST(LanAddressesTest, OffersPrivateAddressesOfRealAdaptersThatAreOnANetwork)
{
    const QList<NetworkInterface> adapters = {
        adapter("БЕСПРОВОДНАЯ сеть", "192.168.1.5", 1), adapter("vEthernet (WSL)", "172.20.0.1", 2),
        adapter("Ethernet", "10.0.0.5", 3), adapter("Wi-Fi 2", "192.168.137.1", 4), adapter("PPPoE", "172.32.0.1", 5)};
    const LanAddress wifi{"192.168.1.5", LanKind::wifi};
    const LanAddress hotspot{"192.168.137.1", LanKind::hotspot};

    // Adapter 3 has no profile and so is on no network. The hotspot, number 4, has none either but
    // is offered all the same.
    const auto known = chooseLanAddresses(adapters, NetworkProfiles{{1, "Public"}, {2, "Private"}, {5, "Private"}});
    EXPECT_EQ(known.addresses, (QList{wifi, hotspot}));
    EXPECT_TRUE(known.publicNetwork);

    // Without profiles nothing can be ruled out by them, so Ethernet comes back and no network is
    // called public.
    const auto unknown = chooseLanAddresses(adapters, std::nullopt);
    EXPECT_EQ(unknown.addresses, (QList{wifi, LanAddress{"10.0.0.5", LanKind::ethernet}, hotspot}));
    EXPECT_FALSE(unknown.publicNetwork);
}

struct LanSharingTest : testing::Test, TestEngine {
    LanSharingTest() { lanSharing.setLanSharing(true); }

    // Throws when there is no status; a test that expects none has to ask lanStatus itself.
    LanStatus status() { return clock.await(lanSharing.lanStatus()).value(); }
};

TEST_F(LanSharingTest, ALiveConnectionFollowsTheSettingsAndTheRuleOutlivesTheCore)
{
    toggle();
    const auto since = connection.connectedAt();
    network.busyPorts = {7890};  // By our own core.
    clock.advance(1s);
    connection.reconnect({.keepSince = true});
    clock.settle();
    EXPECT_FALSE(status().warning);

    // Ports below 1024 are refused, and the connection keeps its port.
    EXPECT_FALSE(lanSharing.setLanPort(1023));
    EXPECT_TRUE(lanSharing.setLanPort(8000));
    clock.settle();
    EXPECT_EQ(status().port, 8000);
    EXPECT_EQ(connection.connectedAt(), since);

    toggle();
    // The VPN is off, but the rule stays until sharing itself is turned off.
    EXPECT_EQ(service.lanPort, 8000);
    lanSharing.setLanSharing(false);
    clock.settle();
    EXPECT_EQ(service.lanPort, 0);
}

TEST_F(LanSharingTest, ABusyPortOrAnOldServiceOnlyWarns)
{
    network.busyPorts = {7890};
    toggle();
    EXPECT_FALSE(status().deviceCount);
    EXPECT_TRUE(status().warning->startsWith("Порт 7890 занят"));
    EXPECT_TRUE(log.contains("lan: port 7890 is busy: 8"));
    // The connection goes on without the shared inbound instead of failing on the port.
    EXPECT_FALSE(service.config.contains("lan-in"));

    service.answer("LANPORT", "ERR unknown command");
    lanSharing.setLanPort(8000);
    clock.settle();
    EXPECT_TRUE(status().warning->endsWith("служба KivoVPN старой версии"));
    // Here the port is free, so the core does share; only the service's rule is lacking.
    EXPECT_TRUE(service.config.contains("lan-in"));
}

TEST_F(LanSharingTest, NoStatusWhileTheCoreSharesNothing)
{
    toggle();
    // Stops the core without telling the connection, which goes on reporting connected.
    clock.await(coreRunner.stopCore());
    EXPECT_EQ(connection.status(), VpnStatus::connected);
    EXPECT_FALSE(clock.await(lanSharing.lanStatus()));
}

TEST_F(LanSharingTest, DevicesAreListedForFiveMinutesUnlessBlocked)
{
    state.setWindowShown(false);
    toggle();
    // Two devices count: 21, once despite two connections, and 22. The rest are a closed
    // connection, another port, the computer's own address and a public address.
    processes.install("netstat", "  TCP  192.168.1.10:7890  192.168.1.21:5000  ESTABLISHED\r\n"
                                 "  TCP  192.168.1.10:7890  192.168.1.21:5001  ESTABLISHED\r\n"
                                 "  TCP  192.168.1.10:7890  192.168.1.22:5000  ESTABLISHED\r\n"
                                 "  TCP  192.168.1.10:7890  192.168.1.23:5000  TIME_WAIT\r\n"
                                 "  TCP  192.168.1.10:7891  192.168.1.24:5000  ESTABLISHED\r\n"
                                 "  TCP  192.168.1.10:7890  192.168.1.10:5000  ESTABLISHED\r\n"
                                 "  TCP  192.168.1.10:7890  203.0.113.50:5000  ESTABLISHED\r\n");
    EXPECT_EQ(status().deviceCount, 2);

    clock.await(lanSharing.setLanDeviceBlocked("192.168.1.21", true));
    clock.settle();
    EXPECT_TRUE(service.config.contains("192.168.1.21"));
    EXPECT_EQ(status().deviceCount, 1);

    processes.uninstall("netstat");
    // Nothing renews the last sighting any more: at 299 seconds the device is still listed, at 301
    // it has passed the five minutes.
    clock.advance(299s);
    EXPECT_EQ(status().devices.value(0).ip, "192.168.1.22");
    clock.advance(2s);
    EXPECT_EQ(status().deviceCount, 0);
}

TEST_F(LanSharingTest, ChangesDuringTheFirstConnectAreNotLost)
{
    service.postpone("START", 3s);
    spawn(connection.toggleConnection());
    clock.advance(1s);
    spawn(lanSharing.setLanDeviceBlocked("192.168.1.21", true));
    clock.advance(5s);
    EXPECT_TRUE(service.config.contains("192.168.1.21"));
}

TEST_F(LanSharingTest, ABlockDuringAStartThatSharesNothingReconnectsNothing)
{
    network.busyPorts = {7890};
    service.postpone("START", 3s);
    spawn(connection.toggleConnection());
    clock.advance(1s);
    spawn(lanSharing.setLanDeviceBlocked("192.168.1.21", true));
    clock.advance(10s);
    EXPECT_EQ(connection.status(), VpnStatus::connected);
    // The busy port keeps sharing out of this start, so a second START would interrupt the
    // connection for nothing.
    EXPECT_EQ(service.commands().filter("START").size(), 1);
}

}  // namespace
}  // namespace kivo
