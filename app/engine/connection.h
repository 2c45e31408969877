#pragma once

#include "app/engine/dialer.h"
#include "app/engine/drop_listener.h"
#include "app/engine/link_watchdog.h"

namespace kivo {

struct ConnectOptions {
    /// Nobody pressed the button: it waits for the service, tries several times, and tells the desktop if it fails.
    bool automatic = false;
};

struct ReconnectOptions {
    std::optional<ServerEntry> target;  ///< Switches to this server.
    bool keepSince = false;             ///< To the user it stays the same connection.
    bool skipCurrent = false;           ///< The automatic choice starts afresh.
};

/// The order in which programs were bound to servers does not count.
bool sameChoices(const SplitChoices& choices, const Preferences& stored);

/// The VPN's state machine: it turns the wish for a VPN into a working tunnel and keeps it there. Its phases and their
/// transitions are the table at the top of connection.cpp. Each transition supersedes the flow of the phase before, so
/// the newest request always wins. No operation fails: what goes wrong becomes the status message.
class Connection final : public Tunnel {
public:
    enum class Phase { disconnected, checking, connecting, connected, reconnecting, disconnecting };

    Connection(Context context, CoreRunner& runner, Servers& servers, Usage& usage);

    VpnStatus status() const override;
    /// What the user is shown: a pending start counts as connecting.
    VpnStatus effectiveStatus() const;
    bool reconnecting() const { return phase_ == Phase::reconnecting; }
    /// The automatic connect of the start-up has not begun yet.
    bool startPending() const { return startPending_; }
    /// The last connect in TUN mode found neither the service nor administrator rights.
    bool serviceNeeded() const { return serviceNeeded_; }
    bool killSwitchEffective() const { return dialer_.killSwitchEffective(); }
    /// Grows whenever a connect ends without a tunnel.
    int failureRevision() const { return failureRevision_; }

    // These three stay during a reconnect.
    std::optional<ServerEntry> currentServer() const override;
    /// The server that the current one stands in for.
    std::optional<ServerEntry> fallbackOrigin() const;
    std::optional<Time> connectedAt() const { return connectedAt_; }

    std::optional<ExitInfo> exitInfo() const;
    const std::optional<QString>& bypassWarning() const { return bypassCheck_.bypassWarning(); }

    /// The connect button. Ends when the connect or the disconnect has.
    Task<> toggleConnection();
    /// Nothing unless disconnected.
    Task<> connect(ConnectOptions options = {});
    /// Cancels whatever is under way and ends when no core, block or proxy is left. The wish `vpnOn` stays.
    Task<> disconnect();
    /// Starts rebuilding the tunnel. Nothing unless connected.
    void reconnect(ReconnectOptions options = {});
    void switchTo(const ServerEntry& target) override { reconnect({.target = target}); }
    void setReconnectPending() override { reconnectPending_ = true; }
    /// For a setting that needs a new tunnel: reconnects now, or once the connect under way has succeeded. False when
    /// there is neither.
    bool reconnectToApply(ReconnectOptions options = {});

    /// The start-up connect in two halves, between which the server list is made ready and the user may cancel.
    void beginPendingStart();
    Task<> finishPendingStart();

    void setVpnOn(bool on) { context_.settings.set(&Settings::vpnOn, on); }
    /// Takes effect with the next tunnel.
    void setVpnMode(VpnMode mode);
    void setKillSwitch(bool on);
    /// True when a reconnect has been started or scheduled.
    bool applySplitSettings(SplitChoices choices);

private:
    using Ticket = Generation::Ticket;

    Ticket enter(Phase next);

    Task<> runConnect(ConnectOptions options);
    Task<bool> passPrechecks(Ticket ticket);
    Task<> waitForSubscription(Ticket ticket);
    Task<> runReconnect(ReconnectOptions options);
    Task<> runDisconnect();
    Task<> stopCoreAndReport();

    void becomeConnected(const WorkingTunnel& tunnel, const QString& logText, bool keepSince);
    void reviewAfterConnect();
    void giveUp(const GaveUp& failure, bool unattended);
    void refuse(std::optional<QString> reason);
    void dropWhatTheLastRunLeft();
    bool lacksTunRights() const;

    Task<> applyKillSwitchWhileConnected();
    void updateExit(const ExitInfo& exit);

    Context context_;
    CoreRunner& runner_;
    Servers& servers_;
    Usage& usage_;
    Dialer dialer_;
    BypassCheck bypassCheck_;
    LinkWatchdog watchdog_;
    DropListener dropListener_;

    Phase phase_ = Phase::disconnected;
    Generation generation_;
    SharedWork<> disconnecting_;
    std::optional<WorkingTunnel> tunnel_;
    std::optional<Time> connectedAt_;
    bool startPending_ = false;
    bool reconnectPending_ = false;
    bool serviceNeeded_ = false;
    int failureRevision_ = 0;
};

}  // namespace kivo
