/*
 * Changes the sharing settings, makes the connection follow them, and gathers what there is to
 * show. A setting is stored first; a live connection then restarts only if the port wanted now
 * differs from the one wanted at its last start. The status combines the state of the core's
 * inbound, the computer's own addresses and the peers in netstat, and reading it is also what
 * records those peers as devices.
 */
#include "app/engine/lan_sharing.h"

#include "app/base/log.h"
#include "app/platform/system_tools.h"

namespace kivo {
namespace {

constexpr Duration kProfilesLifetime = 30s;

}  // namespace

bool LanSharing::active() const
{
    // The applied port is the one asked for, not the one obtained, so a busy port still counts as
    // active and its warning can be shown.
    return context_.settings.lanShare && appliedLanPort() && connection_.status() == VpnStatus::connected;
}

void LanSharing::setLanSharing(bool on)
{
    if (!context_.settings.set(&Settings::lanShare, on))
        return;
    logLine(QString("lan: sharing %1 in settings, port %2").arg(on ? "on" : "off").arg(context_.settings.lanPort));
    applyLanSharingChange();
    // The rule does not go away with the core. The setting is already off here, so a start that
    // reaches its own rule step after this adds none.
    if (!on)
        spawn(removeLanFirewallRule(), "lan: cleanup failed: ");
}

bool LanSharing::setLanPort(int port)
{
    if (port < kLowestLanPort || port > kHighestLanPort)
        return false;
    if (context_.settings.set(&Settings::lanPort, port)) {
        logLine(QString("lan: port %1").arg(port));
        applyLanSharingChange();
    }
    // An unchanged port is valid too; it just has nothing to apply.
    return true;
}

void LanSharing::applyLanSharingChange()
{
    if (connection_.status() == VpnStatus::connected) {
        // Equal ports, or none on both sides, mean that the running core already does what the
        // settings ask. In any status other than connected the request is passed on without this
        // comparison.
        if (wantedLanPort() == appliedLanPort())
            return;
        logLine("lan: reconnecting to apply the sharing setting");
    }
    connection_.reconnectToApply({.keepSince = true});
}

Task<> LanSharing::removeLanFirewallRule()
{
    // Here 0 is no port but the request to remove the rule.
    if (const auto reason = co_await runner_.service().setLanFirewallRule(0))
        logLine("lan: cannot remove the firewall rule: " + *reason);
}

Task<> LanSharing::setLanDeviceBlocked(QString address, bool blocked)
{
    QStringList addresses = context_.settings.lanBlocked;
    // The device is already in the wanted state. This keeps duplicates out of the list and spares
    // a needless reconnect.
    if (addresses.contains(address) == blocked)
        co_return;
    if (blocked)
        addresses.append(address);
    else
        addresses.removeAll(address);
    logLine(QString("lan: device %1, %2 blocked").arg(blocked ? "blocked" : "allowed").arg(addresses.size()));
    context_.settings.set(&Settings::lanBlocked, addresses);

    try {
        // True means that no new core is needed for the block. False and an exception both go on
        // to the reconnect below.
        if (co_await runner_.setLanBlocked(addresses))
            co_return;
    } catch (const Error& error) {
        logLine("lan: block failed: " + error.text());
    }
    if (connection_.status() == VpnStatus::connected && connection_.currentServer()) {
        logLine("lan: reconnecting to apply the block");
        connection_.reconnect({.keepSince = true});
    } else if (connection_.status() == VpnStatus::connecting) {
        // A start under way may have taken the old list already, so another round is asked for.
        connection_.setReconnectPending();
    }
}

Task<std::optional<LanStatus>> LanSharing::lanStatus()
{
    if (!active())
        co_return std::nullopt;
    try {
        co_return co_await readLanStatus();
    } catch (const Error& error) {
        logLine("lan: status failed: " + error.text());
        co_return std::nullopt;
    }
}

Task<std::optional<LanStatus>> LanSharing::readLanStatus()
{
    LanInbound& inbound = runner_.lan();
    // Needs the check in `active`, without which there may be no port here. The copy keeps one
    // value across the awaits, during which a new start could change it.
    const int port = *appliedLanPort();
    if (!inbound.activePort()) {
        if (!inbound.warning())
            co_return std::nullopt;
        co_return LanStatus{.port = port, .warning = inbound.warning()};
    }

    const LanAddresses own = co_await listAddresses();
    QStringList peers = co_await listLanPeers(port);
    // Blocked devices are not to be listed, and this computer is its own peer when it uses the
    // port through its LAN address.
    QSet<QString> leftOut(context_.settings.lanBlocked.cbegin(), context_.settings.lanBlocked.cend());
    for (const LanAddress& address : own.addresses)
        leftOut.insert(address.address);
    peers.removeIf([&](const QString& peer) { return leftOut.contains(peer); });
    inbound.clients().record(peers);

    const QList<LanDevice> devices = inbound.clients().list();
    const int count = int(devices.size());
    // The status may be read again and again; only a new port or number of devices is worth a line
    // in the log.
    if (std::exchange(lastLogged_, {port, count}) != std::pair(port, count))
        logLine(QString("lan: devices in the last 5 minutes: %1").arg(count));
    co_return LanStatus{port, own.addresses, count, devices, own.publicNetwork, inbound.warning()};
}

Task<LanAddresses> LanSharing::listAddresses()
{
    if (!profilesAge_ || profilesAge_->elapsed() >= kProfilesLifetime) {
        profiles_ = co_await readNetworkProfiles(context_.platform);
        // The age restarts after a failed read too, so unknown profiles also stand for 30 s before
        // PowerShell is run again.
        profilesAge_.emplace();
    }
    try {
        const QList<NetworkInterface> adapters = co_await context_.platform.network.interfaces();
        co_return chooseLanAddresses(adapters, profiles_);
    } catch (const Error& error) {
        logLine("lan: cannot list addresses: " + error.text());
        co_return LanAddresses();
    }
}

Task<QStringList> LanSharing::listLanPeers(int port)
{
    try {
        const ProcessOutput output = co_await runSystemTool(context_.platform, 5s, "netstat", {"-n", "-p", "TCP"});
        co_return parseNetstatPeers(output.text, port);
    } catch (const Error& error) {
        logLine("lan: cannot list connections: " + error.text());
        co_return QStringList();
    }
}

}  // namespace kivo
