#pragma once

#include "app/base/sequencing.h"
#include "app/servers/pinger.h"
#include "app/servers/server_check.h"

namespace kivo {

/// The first stage of measuring: pings servers, with second tries for bad results, and then starts the check through
/// them. A server that comes back from the hidden ones is measured by itself.
class Latency : public QObject {
public:
    Latency(AppState& state, ServerCatalog& catalog, ServerHealth& health, const ServerOrder& order, Pinger& pinger,
            ServerCheck& check);

    /// Every visible server. Ends when the pings have; the check goes on.
    Task<> pingAll();
    /// The visible servers whose keys are not among the known ones.
    Task<> pingNew(QHash<QString, qsizetype> knownKeys);
    /// At the user's wish; nothing while the server is being pinged.
    void measureOneServer(const ServerEntry& server);
    /// The list is dropped: the passes begun for it begin no more pings, and start no check.
    void stopPasses() { passes_.advance(); }

    bool isPingingAll() const { return fullPingsRunning_ > 0; }
    /// When the last `pingAll` ended.
    std::optional<Time> lastPingAll() const { return lastPingAll_; }

private:
    QStringList keysAt(const QList<qsizetype>& positions) const;
    Task<> pingThenCheck(QStringList serverKeys);
    Task<> pingStaggered(QStringList serverKeys);
    Task<> pingServer(QString serverKey);
    Task<std::optional<int>> measureServer(ServerEntry server);

    AppState& state_;
    ServerCatalog& catalog_;
    ServerHealth& health_;
    const ServerOrder& order_;
    Pinger& pinger_;
    ServerCheck& check_;
    Generation passes_;
    int fullPingsRunning_ = 0;
    std::optional<Time> lastPingAll_;
};

}  // namespace kivo
