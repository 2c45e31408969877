#pragma once

#include "app/platform/network.h"

#include <QSet>

#include <chrono>
#include <deque>
#include <mutex>

namespace kivo {

/// The real network, through Qt. On Windows TLS is Schannel, so the system's own trust store applies.
class QtNetwork final : public Network {
public:
    QtNetwork();

    std::unique_ptr<Socket> makeSocket() override;
    Task<QList<IpAddress>> lookup(const QString& host) override;
    Task<QList<NetworkInterface>> interfaces() override;
    QList<quint16> reserveLocalPorts(int count) override;
    std::optional<int> listenError(quint16 port) override;

private:
    struct HandedOutPort {
        quint16 port;
        std::chrono::steady_clock::time_point time;
    };

    std::mutex portsLock_;
    std::deque<HandedOutPort> portsHandedOut_;  ///< The oldest first.
    QSet<quint16> recentPorts_;                 ///< Those of `portsHandedOut_`.
};

}  // namespace kivo
