#pragma once

#include "app/platform/network.h"

#include <QMap>

namespace kivo {

/// A small internet in memory, on the fake clock. It speaks HTTP/1.1, so the real client runs against it; a loopback
/// port also acts as a proxy for CONNECT. TLS is only a check of the name.
class FakeNetwork final : public Network {
public:
    /// An attempt to reach a host: a socket's connect, or a proxy's on its behalf.
    struct Dial {
        QString host;
        quint16 port = 0;
        std::optional<IpAddress> source;
        std::optional<quint16> proxyPort;
    };

    struct Reach {
        enum Outcome { open, refused, silent };
        Outcome outcome = open;
        Duration latency{};
    };

    struct Request {
        QString method;
        QString host;
        QString target;                  ///< Path and query.
        QMap<QString, QString> headers;  ///< Names in lower case.
        QByteArray body;
        Dial dial;
    };

    struct Reply {
        QByteArray body;
        int status = 200;
        QMap<QString, QString> headers;
        Duration delay{};
        /// Sent in place of a well-formed answer, a piece per `delay`; then the connection closes.
        QByteArrayList rawPieces;

        static Reply never() { return {.delay = 24h * 365}; }
    };

    using Handler = std::function<Reply(const Request&)>;

    /// Answers the requests whose Host header names this host, by any route.
    void serve(const QString& host, Handler handler) { handlers_.insert(host, std::move(handler)); }
    void stopServing(const QString& host) { handlers_.remove(host); }

    /// Decides a dial. Where it is unset or gives none, loopback and served hosts are open and the rest refuses.
    std::function<std::optional<Reach>(const Dial&)> reach;
    /// Host name to addresses; any other name fails.
    QMap<QString, QStringList> dns;
    Duration dnsLatency{};
    QList<NetworkInterface> adapters{{"Ethernet", {*IpAddress::parse(u"192.168.1.10")}}};
    /// The listing of the adapters fails as a bug would, with something other than an `Error`.
    bool adaptersBroken = false;
    QList<quint16> busyPorts;
    /// What one TLS set-up costs of the one processor that all of them share. A set-up takes it in four turns, as its
    /// messages come, each behind the turns asked for before: a thousand at once all end late.
    Duration tlsCost{};

    QList<Dial> dials;
    QList<Request> requests;
    int openSockets() const { return int(socketToken_.use_count()) - 1; }

    std::unique_ptr<Socket> makeSocket() override;
    Task<QList<IpAddress>> lookup(const QString& host) override;
    Task<QList<NetworkInterface>> interfaces() override;
    QList<quint16> reserveLocalPorts(int count) override;
    /// Qt's number for an address in use.
    std::optional<int> listenError(quint16 port) override
    {
        return busyPorts.contains(port) ? std::optional(8) : std::nullopt;
    }

private:
    class FakeSocket;

    Reach decide(const Dial& dial);

    /// When the processor has done the turns asked of it so far.
    Duration processorFreeAt_{};
    QMap<QString, Handler> handlers_;
    std::shared_ptr<int> socketToken_ = std::make_shared<int>();
    quint16 nextPort_ = 20000;
};

}  // namespace kivo
