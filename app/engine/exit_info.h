#pragma once

#include "app/model/errors.h"
#include "app/platform/network.h"

// Where traffic leaves for the internet, as public trace and echo services see it.

namespace kivo {

struct ExitInfo {
    QString ip;
    std::optional<QString> country;  ///< Two letters.

    bool operator==(const ExitInfo&) const = default;
};

/// The tunnel came up, but no exit check was answered through it.
class ServerSilentError : public VpnError {
public:
    using VpnError::VpnError;
};

/// Reads the "key=value" lines of a trace answer; none without an address.
std::optional<ExitInfo> parseTrace(const QString& text);

/// The tunnel's exit, asked once through a core's probe inbound, none when no core runs. Fails with VpnError or the
/// request's error.
Task<ExitInfo> fetchExitInfo(Network& network, std::optional<quint16> probePort);

/// The same for a new tunnel, whose first connections may hang: up to three overlapping attempts.
/// Fails with ServerSilentError, or with VpnError when no core runs.
Task<ExitInfo> checkExit(Network& network, std::optional<quint16> probePort);

/// The IPv4 address by which the computer's own traffic leaves now, whatever its route.
Task<std::optional<IpAddress>> fetchSystemExitAddress(Network& network);

/// The same from the fastest of six sources.
Task<std::optional<IpAddress>> fetchDirectAddress(Network& network);

}  // namespace kivo
