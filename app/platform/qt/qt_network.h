#pragma once

#include "app/platform/network.h"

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
};

}  // namespace kivo
