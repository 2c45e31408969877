#pragma once

#include "app/corecfg/ping_config.h"
#include "app/platform/platform.h"
#include "app/servers/helper_cores.h"

namespace kivo {

/// One local port per entry; none for an entry that the core cannot reach.
using ProbePorts = QList<std::optional<int>>;

/// Runs the job beside a core with an inbound for each entry. The core's connections leave outside a running tunnel.
/// The job has 90 s from its start or from the last time that it renews the limit, as it does at each request that it
/// begins: a long list's requests wait for their turn, and that wait does not count against them. Fails with VpnError
/// when the core cannot be had.
Task<> runProbeCore(Platform platform, HelperCores& cores, QList<PingEntry> entries,
                    std::function<Task<>(ProbePorts, RenewableTimeLimit)> job);

}  // namespace kivo
