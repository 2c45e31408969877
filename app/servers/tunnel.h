#pragma once

#include "app/model/enums.h"
#include "app/model/server_entry.h"

namespace kivo {

/// What the choice of a server needs of the connection, which lies in a higher layer.
class Tunnel {
public:
    virtual ~Tunnel() = default;

    virtual VpnStatus status() const = 0;
    virtual std::optional<ServerEntry> currentServer() const = 0;

    /// Starts moving a live connection to the server, and does not wait for it.
    virtual void switchTo(const ServerEntry& target) = 0;
    /// Asks the connect that is under way for one reconnect once it has succeeded.
    virtual void setReconnectPending() = 0;
};

}  // namespace kivo
