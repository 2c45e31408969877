#pragma once

#include "app/engine/service_link.h"
#include "app/platform/system.h"

namespace kivo {

/// The app's dealings with the privileged service: whether it is there, the link of the tunnel that it runs for us, and
/// what it may still hold. A core or a block that the service keeps beyond a link, after a crash or a time-out, is
/// remembered until a release has been confirmed. Operations run one at a time, as the pipe takes one client.
class ServiceSession {
public:
    ServiceSession(ServicePipe& pipe, const System& system) : pipe_(pipe), system_(system) {}

    /// As the last check or start found it.
    bool serviceAvailable() const { return available_; }
    /// The service may be running a tunnel, with or without our link.
    bool mayRunCore() const { return mayRunCore_; }
    /// The service has accepted the kill switch, and nothing has shown since that it is off.
    bool blocking() const { return blocking_; }
    /// The setting that was last sent, whatever the answer.
    bool killSwitchApplied() const { return killSwitchApplied_; }
    /// Why the kill switch could not be switched on.
    const std::optional<QString>& killSwitchError() const { return killSwitchError_; }
    void clearKillSwitchError() { killSwitchError_.reset(); }

    /// Looks for the service, every 20 s while it is missing. What the previous run has left there is released, unless
    /// a connection is about to take it over.
    Task<> recover(bool keepTunnel);

    /// Has the service run the document in place of its present core. A failure, a VpnError, does not lift the block.
    Task<> startCore(QByteArray document, bool killSwitch);
    /// Stops the service's core and lifts its block; if that cannot be done now, it is tried again later.
    Task<> release();

    /// Also copies the core's output to the log.
    Task<bool> isCoreAlive();
    /// For the running tunnel; nothing without one. Fails with VpnError.
    Task<> applyKillSwitch(bool on);
    /// Gives the reason when it fails. Port 0 removes the rule.
    Task<std::optional<QString>> setLanFirewallRule(int port);

private:
    using Link = std::shared_ptr<ServiceLink>;

    /// Whether the service may hold a core or a block, and whether it is meant to.
    enum class Hold { nothing, wanted, unwanted };

    Task<> checkService();
    void scheduleCheck();
    Task<> sendStart(QByteArray document, bool killSwitch);
    Task<> sendKillSwitch(bool on);
    Task<> sendLanPort(int port);
    Task<> sendRelease();
    Task<> releaseOver(Link link);
    bool linked() const { return link_ && link_->isOpen(); }

    ServicePipe& pipe_;
    const System& system_;
    SerialQueue queue_;
    Timer recheckTimer_;
    Link link_;  ///< The tunnel's.
    Hold hold_ = Hold::nothing;
    bool available_ = false;
    bool mayRunCore_ = false;
    bool killSwitchApplied_ = false;
    bool blocking_ = false;
    std::optional<QString> killSwitchError_;
};

}  // namespace kivo
