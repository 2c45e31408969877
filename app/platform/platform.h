#pragma once

#include "app/platform/files.h"
#include "app/platform/network.h"
#include "app/platform/processes.h"
#include "app/platform/registry.h"
#include "app/platform/system.h"

namespace kivo {

/// The operating system as the app sees it: Windows in the product, fakes in the native tests. Cheap to copy.
struct Platform {
    System& system;
    Registry& registry;
    Processes& processes;
    Network& network;
    Disk& disk;
};

}  // namespace kivo
