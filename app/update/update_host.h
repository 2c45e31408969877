#pragma once

#include "app/base/task.h"
#include "app/model/enums.h"

#include <functional>

namespace kivo {

/// What an update needs of the rest of the running app.
class UpdateHost {
public:
    /// Gets the port of a fetch core's local proxy.
    using ProxyJob = std::function<Task<QString>(quint16 proxyPort)>;

    virtual ~UpdateHost() = default;

    /// Runs the job through the best servers in turn, giving each the time limit.
    virtual Task<QString> tryFallbackServers(ProxyJob job, Duration limit) = 0;
    /// Whether only domestic sites can be reached.
    virtual Task<bool> onWhitelistNetwork() = 0;
    /// As the last check found it.
    virtual bool serviceAvailable() const = 0;

    virtual VpnStatus status() const = 0;
    /// The connect at start-up has not begun yet.
    virtual bool startPending() const = 0;
    virtual Task<> disconnect() = 0;
    virtual Task<> connectAutomatically() = 0;
};

}  // namespace kivo
