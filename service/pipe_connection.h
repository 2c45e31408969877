#pragma once

#include "service/core_process.h"
#include "service/kill_switch.h"

#include <windows.h>

#include <cstdint>

namespace kivo::service {

/// What clients control and what can outlive a connection.
struct Tunnel {
    CoreProcess core;
    KillSwitchEngine killSwitch;
    uint32_t ownerSession = 0;  ///< The logon session that last started the core or turned the kill switch on.
};

/// Runs one client's commands, answering each with one line, until it leaves, breaks the framing, or the service
/// stops. Returns whether the client's update replaced the service program.
bool HandlePipeClient(HANDLE pipe, Tunnel& tunnel);

}  // namespace kivo::service
