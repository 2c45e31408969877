#pragma once

#include "service/portable/status.h"

#include <cstdint>

namespace kivo::service {

/// Opens one TCP port of the core in Windows Firewall to the local subnet of private networks, and closes it on all
/// others. Replaces the rules of an earlier call; port 0 only removes them. The rules outlive the service.
Status SetLanFirewallRules(uint32_t port);

}  // namespace kivo::service
