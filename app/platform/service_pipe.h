#pragma once

#include "app/base/task.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace kivo {

/// One open connection to the privileged service. Destroying it closes the pipe and fails an exchange under way.
class ServiceConnection {
public:
    virtual ~ServiceConnection() = default;

    /// Writes the request and gives the reply up to its first line feed; none when the pipe breaks or the time, which
    /// covers writing and reading together, runs out. One at a time.
    virtual Task<std::optional<QByteArray>> exchange(QByteArray request, Duration timeout) = 0;
};

/// The way to the privileged service.
class ServicePipe {
public:
    virtual ~ServicePipe() = default;

    /// Null when there is no pipe for 2 s, when it stays busy for 6 s, or when it does not belong to the system.
    virtual Task<std::unique_ptr<ServiceConnection>> open() = 0;
};

}  // namespace kivo
