#pragma once

#include "app/base/task.h"

#include <functional>

namespace kivo {

/// What fetch cores and the probe core need of the core runner, which lies in a higher layer.
class HelperCores {
public:
    virtual ~HelperCores() = default;

    /// Starts a core on the document, runs the job once the core is ready, and stops the core whatever the outcome.
    /// Fails with the job's error, or with VpnError when the core's program is missing or does not start.
    virtual Task<> runHelperCore(QByteArray document, std::function<Task<>()> job) = 0;

    /// Whether the connection's core runs in TUN mode.
    virtual bool tunActive() const = 0;
    /// The address that the host had at an earlier connect.
    virtual std::optional<QString> cachedAddress(const QString& host) const = 0;
    /// Whether cores are to write their detailed log.
    virtual bool verbose() const = 0;
};

}  // namespace kivo
