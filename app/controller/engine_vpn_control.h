/*
 * Gives the account code a narrow handle on the connection, passing its calls on to the connection
 * and the usage, neither of which it owns.
 */
#pragma once

#include "app/account/vpn_control.h"
#include "app/engine/connection.h"

namespace kivo {

/// The connection as the account sees it.
class EngineVpnControl final : public VpnControl {
public:
    EngineVpnControl(Connection& connection, Usage& usage) : connection_(connection), usage_(usage) {}

    VpnStatus status() const override { return connection_.status(); }
    bool reconnecting() const override { return connection_.reconnecting(); }
    Task<> disconnect() override { return connection_.disconnect(); }
    void reconnectElsewhere() override { connection_.reconnect({.skipCurrent = true}); }

    Task<> disconnectForGood() override
    {
        // A plain disconnect leaves the wish to be connected in place, so it is withdrawn first.
        // The usage is cleared only once the disconnect has finished.
        connection_.setVpnOn(false);
        co_await connection_.disconnect();
        usage_.clear();
    }

private:
    Connection& connection_;
    Usage& usage_;
};

}  // namespace kivo
