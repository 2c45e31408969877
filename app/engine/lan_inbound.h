#pragma once

#include "app/core/context.h"
#include "app/engine/lan_clients.h"
#include "app/engine/service_session.h"

namespace kivo {

/// The port on which the connection's core serves other devices. Trouble with it never fails a start: it becomes a
/// warning.
class LanInbound {
public:
    LanInbound(Context context, ServiceSession& service) : context_(context), service_(service) {}

    /// What the last start asked for, and what it got.
    std::optional<int> wantedPort() const { return wantedPort_; }
    std::optional<int> activePort() const { return activePort_; }
    const std::optional<QString>& warning() const { return warning_; }
    LanClientTable& clients() { return clients_; }

    /// Before a start: the wanted port, or none when another program has it.
    std::optional<int> checkLanPort(std::optional<int> wanted);
    /// After a start: opens the firewall. The rule outlives the core.
    Task<> applyLanSharing(std::optional<int> port);
    /// After a stop.
    void close();
    /// The devices that may no longer use the port leave the list of those that have. True when no port is shared, so
    /// that a new core need not take the block.
    bool setLanBlocked(const QStringList& addresses);

private:
    bool heldByOutgoingCore(int port) const;

    Context context_;
    ServiceSession& service_;
    std::optional<int> wantedPort_;
    std::optional<int> activePort_;
    std::optional<QString> warning_;
    LanClientTable clients_;
    bool startedInThisRun_ = false;
};

}  // namespace kivo
