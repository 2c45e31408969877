#pragma once

#include "app/platform/network.h"

namespace kivo {

struct ProbeLimits {
    Duration connect;  ///< For the tunnel with its TLS.
    Duration request;
};

inline constexpr ProbeLimits kShortProbe{6s, 4s};
inline constexpr ProbeLimits kLongProbe{12s, 8s};

/// The milliseconds of one HTTPS request through the core's inbound at the port, or none for any failure. Setting the
/// connection up is not counted, so that the time is comparable to a ping.
Task<std::optional<int>> httpProbeThroughProxy(Network& network, quint16 port, ProbeLimits limits);

}  // namespace kivo
