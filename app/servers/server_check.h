#pragma once

#include "app/base/sequencing.h"
#include "app/servers/helper_cores.h"
#include "app/servers/probe_core.h"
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
    /// A server as the core was given it, which it refused.
    struct Refused {
        QString identity;
        ServerTemplate serverTemplate;
    };

    Task<> runWhileAsked();
    Task<> runOnce();
    QList<PingEntry> entriesFor(const ServerList& servers) const;
    bool leaveOutRefused(const Failure& failure, QList<PingEntry>& entries);

    Context context_;
    HelperCores& cores_;
    const ServerCatalog& catalog_;
    ServerHealth& health_;
    const ServerOrder& order_;
    Generation generation_;
    bool checkRunning_ = false;
    bool checkAgain_ = false;
    QHash<QString, Refused> refused_;  ///< By server key.
};

}  // namespace kivo
