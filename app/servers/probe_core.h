#pragma once

#include "app/corecfg/ping_config.h"
#include "app/platform/platform.h"
#include "app/servers/helper_cores.h"

namespace kivo {

/// One local port per entry; none for an entry that the core cannot reach.
using ProbePorts = QList<std::optional<int>>;

/// Runs the job, for at most 90 s, beside a core with an inbound for each entry. The core's connections leave outside
/// a running tunnel. Fails with VpnError when that cannot be had.
Task<> runProbeCore(Platform platform, HelperCores& cores, QList<PingEntry> entries,
                    std::function<Task<>(ProbePorts)> job);

}  // namespace kivo
