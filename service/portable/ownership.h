#pragma once

#include <cstdint>
#include <optional>

namespace kivo::service {

/// How things stand when a client has left the pipe.
struct Departure {
    bool killSwitchOn = false;
    bool serviceStopping = false;
    bool restartDue = false;
    uint32_t ownerSession = 0;
    std::optional<uint32_t> loggedOffSession;
};

/// The ownership rule: a tunnel ends with its client, unless the kill switch is on and whoever asked for it is still
/// logged on. Then a crash of the app must not put the user's traffic on the open network.
inline bool TunnelOutlivesClient(const Departure& departure)
{
    return departure.killSwitchOn && !departure.serviceStopping && !departure.restartDue &&
           departure.loggedOffSession != departure.ownerSession;
}

}  // namespace kivo::service
