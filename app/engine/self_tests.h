#pragma once

#include "app/platform/network.h"

namespace kivo {

/// Logs how name lookups and downloads fare through a new TUN tunnel, for a user's report to support.
Task<> runSelfTests(Network& network);

}  // namespace kivo
