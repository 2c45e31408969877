#pragma once

#include "app/corecfg/core_config.h"
#include "app/engine/adapter_names.h"
#include "app/engine/core_process.h"
#include "app/engine/lan_inbound.h"
#include "app/engine/server_addresses.h"
#include "app/engine/system_proxy.h"
#include "app/model/errors.h"
#include "app/servers/helper_cores.h"

namespace kivo {

/// What the user's settings ask of a connection's core. The runner adds ports, addresses and the adapter's name.
struct CoreRequest {
    ServerEntry server;
    CoreConfigOptions options;
    bool killSwitch = false;
};

/// The connection's core, once it has started.
struct RunningCore {
    int number = 0;  ///< Tells it from the cores before it.
    QString serverName;
    std::optional<QString> adapterName;  ///< In TUN mode.
    std::optional<quint16> proxyPort;    ///< In proxy mode.
    quint16 statsPort = 0;
    quint16 probePort = 0;
    QSet<QString> countedTags;
    bool onlyApps = false;
};

/// Starts and stops cores, and undoes what they change in the system. In TUN mode without administrator rights the
/// service runs the connection's core; otherwise the app does. Starts, stops and the recovery run one at a time in the
/// order of the calls, so a stop never overtakes a start.
class CoreRunner final : public HelperCores {
public:
    CoreRunner(Context context, ServicePipe& servicePipe);

    bool serviceAvailable() const { return service_.serviceAvailable(); }
    bool canRunTun() const { return serviceAvailable() || isElevated(); }
    /// Only the service has a kill switch, and an elevated app does not use the service.
    bool serviceUsable() const { return serviceAvailable() && !isElevated(); }

    ServiceSession& service() { return service_; }
    LanInbound& lan() { return lan_; }
    const SystemProxy& systemProxy() const { return systemProxy_; }
    const std::optional<RunningCore>& running() const { return running_; }
    /// Of the running core.
    std::optional<quint16> probePort() const { return running_ ? std::optional(running_->probePort) : std::nullopt; }

    /// Restores the proxy, kills the cores and looks for the service. With `vpnWasOn` the service keeps its tunnel and
    /// its block for the connect that must follow.
    Task<> recoverAfterPreviousRun(bool vpnWasOn = false);

    /// Replaces whatever runs. Between two cores of the service its block stays, also when the start fails.
    Task<> startWithAdapter(CoreRequest request);
    /// Returns to nothing from any state. Fails, after every step has run, only when the proxy cannot be restored.
    Task<> stopCore();
    Task<bool> isCoreAlive();
    /// `LanInbound::setLanBlocked`, once a start that is under way knows its port.
    Task<bool> setLanBlocked(QStringList addresses);

    Task<> runHelperCore(QByteArray document, std::function<Task<>()> job) override;
    /// At exit: kills the helper cores that still run.
    void killBypassCores();

    bool tunActive() const override;
    std::optional<QString> cachedAddress(const QString& host) const override;
    bool verbose() const override;

private:
    enum class StopScope { ownCore, everything };

    Task<> recover(bool vpnWasOn);
    Task<> startWithRetry(CoreRequest request);
    Task<> startCore(CoreRequest request, QString adapterName);
    Task<CoreConfigOptions> completeOptions(ServerEntry server, CoreConfigOptions options);
    Task<> startOwnCore(QByteArray document);
    Task<> stop(StopScope scope);
    Task<bool> blockLanDevices(QStringList addresses);
    std::optional<VpnError> restoreSystemProxy();
    void forgetRunningCore();
    bool isElevated() const { return context_.platform.system.isElevated(); }

    Context context_;
    ServiceSession service_;
    LanInbound lan_;
    SystemProxy systemProxy_;
    AdapterMarks adapterMarks_;
    ServerAddresses addresses_;
    SerialQueue queue_;

    std::unique_ptr<CoreProcess> coreProcess_;
    std::optional<RunningCore> running_;
    int coresStarted_ = 0;
    QList<CoreProcess*> helperCores_;  ///< Each belongs to its call of `runHelperCore`.
};

}  // namespace kivo
