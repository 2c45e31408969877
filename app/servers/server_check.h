#pragma once

#include "app/base/sequencing.h"
#include "app/servers/helper_cores.h"
#include "app/servers/server_order.h"

namespace kivo {

/// The second stage of measuring: a server that accepts a connection may still carry nothing, so a real request goes
/// through every server that has a ping. One run at a time.
class ServerCheck {
public:
    ServerCheck(Context context, HelperCores& cores, const ServerCatalog& catalog, ServerHealth& health,
                const ServerOrder& order);

    /// Returns at once. Any number of calls during a run make one more run after it.
    void startServerCheck();
    /// Drops the results, and makes a run under way record nothing more: its servers are no longer ours.
    void discard();

private:
    Task<> runWhileAsked();
    Task<> runOnce();

    Context context_;
    HelperCores& cores_;
    const ServerCatalog& catalog_;
    ServerHealth& health_;
    const ServerOrder& order_;
    Generation generation_;
    bool checkRunning_ = false;
    bool checkAgain_ = false;
};

}  // namespace kivo
