#pragma once

#include "app/base/ip_address.h"
#include "app/base/task.h"

#include <QList>

#include <memory>

namespace kivo {

/// A connection could not be made, or broke.
class NetworkError : public Error {
public:
    using Error::Error;
};

/// One TCP connection that never follows the system proxy. One operation waits at a time, and none has a time limit
/// of its own. Closing or destroying the socket makes the waiting one fail with NetworkError.
class Socket {
public:
    virtual ~Socket() = default;

    /// `host` is a name or an address; `source` picks the network card.
    virtual Task<> connect(const QString& host, quint16 port, std::optional<IpAddress> source = {}) = 0;
    /// The certificate must be trusted by the system and match the name.
    virtual Task<> startTls(const QString& serverName) = 0;

    virtual void write(const QByteArray& bytes) = 0;
    /// The next bytes, or none at all once the peer has closed the connection.
    virtual Task<QByteArray> read() = 0;

    /// Connected, with nothing unread.
    virtual bool idle() const = 0;
    virtual void close() = 0;
};

struct NetworkInterface {
    QString name;                ///< As the user sees it, such as "Wi-Fi".
    QList<IpAddress> addresses;  ///< IPv4 only.
    int index = 0;               ///< The number by which Windows' own programs name it.
};

class Network {
public:
    virtual ~Network() = default;

    virtual std::unique_ptr<Socket> makeSocket() = 0;
    /// The system resolver. Fails with NetworkError.
    virtual Task<QList<IpAddress>> lookup(const QString& host) = 0;
    /// The adapters that are up, without the loopback.
    virtual Task<QList<NetworkInterface>> interfaces() = 0;
    /// Distinct loopback ports that were free a moment ago, none of them handed out in the last minute while the
    /// system has others. Throws NetworkError. May be called on a worker.
    virtual QList<quint16> reserveLocalPorts(int count) = 0;
    /// None when a program could listen on this port of every IPv4 address, else the socket library's error number.
    virtual std::optional<int> listenError(quint16 port) = 0;
};

}  // namespace kivo
