#pragma once

#include "app/base/task.h"
#include "app/model/enums.h"

namespace kivo {

/// What a change of account or of subscription needs of the connection, which lies in another layer.
class VpnControl {
public:
    virtual ~VpnControl() = default;

    virtual VpnStatus status() const = 0;
    virtual bool reconnecting() const = 0;

    virtual Task<> disconnect() = 0;
    /// Ends the user's wish for the VPN, disconnects, and forgets the traffic that has been counted.
    virtual Task<> disconnectForGood() = 0;
    /// Starts a reconnect that chooses its server afresh, and does not wait for it.
    virtual void reconnectElsewhere() = 0;
};

}  // namespace kivo
