#pragma once

#include "app/platform/network.h"

#include <QHash>

#include <chrono>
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
    std::mutex portsLock_;
    QHash<quint16, std::chrono::steady_clock::time_point> portsHandedOut_;
};

}  // namespace kivo
