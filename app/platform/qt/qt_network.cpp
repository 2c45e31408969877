#include "app/platform/qt/qt_network.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

#include <deque>

namespace kivo {
namespace {

class QtSocket final : public Socket {
public:
    QtSocket()
    {
        QObject::connect(&socket_, &QSslSocket::connected, [this] {
            socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            step_.resolve();
        });
        QObject::connect(&socket_, &QSslSocket::encrypted, [this] { step_.resolve(); });
        QObject::connect(&socket_, &QSslSocket::readyRead, [this] { deliver(); });
        QObject::connect(&socket_, &QSslSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
            peerClosed_ = error == QAbstractSocket::RemoteHostClosedError;
            fail(socket_.errorString());
        });
    }

    ~QtSocket() override { close(); }

    Task<> connect(const QString& host, quint16 port, std::optional<IpAddress> source) override
    {
        if (source && !socket_.bind(QHostAddress(source->toString())))
            fail(socket_.errorString());
        return startStep([&] { socket_.connectToHost(host, port); });
    }

    Task<> startTls(const QString& serverName) override
    {
        return startStep([&] {
            QSslConfiguration configuration = socket_.sslConfiguration();
            configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
            socket_.setSslConfiguration(configuration);
            socket_.setPeerVerifyMode(QSslSocket::VerifyPeer);
            socket_.setPeerVerifyName(serverName);
            socket_.startClientEncryption();
        });
    }

    void write(const QByteArray& bytes) override
    {
        if (!error_)
            socket_.write(bytes);
    }

    Task<QByteArray> read() override
    {
        const auto bytes = reader_.emplace();
        deliver();
        return bytes.wait();
    }

    bool idle() const override
    {
        return !error_ && socket_.state() == QAbstractSocket::ConnectedState && socket_.bytesAvailable() == 0;
    }

    void close() override
    {
        socket_.disconnect();
        socket_.abort();
        peerClosed_ = false;
        fail("connection cancelled");
    }

private:
    Task<> startStep(const std::function<void()>& start)
    {
        step_ = {};
        if (error_)
            step_.reject(*error_);
        else
            start();
        return step_.wait();
    }

    void fail(const QString& reason)
    {
        if (!error_)
            error_.emplace(reason);
        step_.reject(*error_);
        deliver();
    }

    /// Bytes that came before the end or an error are handed over first.
    void deliver()
    {
        if (!reader_ || reader_->settled())
            return;
        if (socket_.isOpen() && socket_.bytesAvailable() > 0)
            reader_->resolve(socket_.readAll());
        else if (peerClosed_)
            reader_->resolve();
        else if (error_)
            reader_->reject(*error_);
    }

    QSslSocket socket_;
    Promise<> step_;
    std::optional<Promise<QByteArray>> reader_;
    std::optional<NetworkError> error_;
    bool peerClosed_ = false;
};

QList<IpAddress> toIpAddresses(const QList<QHostAddress>& addresses)
{
    QList<IpAddress> result;
    for (const QHostAddress& address : addresses) {
        if (const auto parsed = IpAddress::parse(address.toString().section(u'%', 0, 0)))
            result.append(*parsed);
    }
    return result;
}

QList<NetworkInterface> listInterfaces()
{
    QList<NetworkInterface> result;
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        if (!(adapter.flags() & QNetworkInterface::IsUp) || (adapter.flags() & QNetworkInterface::IsLoopBack))
            continue;
        QList<QHostAddress> addresses;
        for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses.append(entry.ip());
        }
        result.append({adapter.humanReadableName(), toIpAddresses(addresses), adapter.index()});
    }
    return result;
}

}  // namespace

QtNetwork::QtNetwork()
{
    // The system proxy may be our own core.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

std::unique_ptr<Socket> QtNetwork::makeSocket()
{
    return std::make_unique<QtSocket>();
}

Task<QList<IpAddress>> QtNetwork::lookup(const QString& host)
{
    const Promise<QList<IpAddress>> answer;
    QHostInfo::lookupHost(host, qApp, [answer](const QHostInfo& info) {
        if (info.error() == QHostInfo::NoError)
            answer.resolve(toIpAddresses(info.addresses()));
        else
            answer.reject(NetworkError(info.errorString()));
    });
    return answer.wait();
}

Task<QList<NetworkInterface>> QtNetwork::interfaces()
{
    return runOnWorker(listInterfaces);  // Windows can take a long time over this while an adapter comes or goes.
}

QList<quint16> QtNetwork::reserveLocalPorts(int count)
{
    // A port stays free from here until the core that is given it listens there, and the system may hand it out
    // again meanwhile. Given to two of our cores, one would fail to start or, where the system lets both listen,
    // carry the other's traffic: so a port handed out lately is handed out again only when the system has no other.
    constexpr auto kHandOverTime = 60s;
    constexpr std::size_t kMostRemembered = 4096;
    const auto now = std::chrono::steady_clock::now();
    const std::scoped_lock lock(portsLock_);
    while (!portsHandedOut_.empty() &&
           (now - portsHandedOut_.front().time > kHandOverTime || portsHandedOut_.size() > kMostRemembered)) {
        recentPorts_.remove(portsHandedOut_.front().port);
        portsHandedOut_.pop_front();
    }

    QList<quint16> ports;
    QList<quint16> recent;
    std::deque<QTcpServer> listeners;  // All stay open to the end: the system gives each a port of its own.
    while (ports.size() < count) {
        QTcpServer& listener = listeners.emplace_back();
        if (listener.listen(QHostAddress::LocalHost)) {
            const quint16 port = listener.serverPort();
            (recentPorts_.contains(port) ? recent : ports).append(port);
            continue;
        }
        if (ports.size() + recent.size() < count)
            throw NetworkError(listener.errorString());
        ports += recent.first(count - ports.size());
        break;
    }
    for (const quint16 port : ports) {
        if (!recentPorts_.contains(port)) {
            recentPorts_.insert(port);
            portsHandedOut_.push_back({port, now});
        }
    }
    return ports;
}

std::optional<int> QtNetwork::listenError(quint16 port)
{
    QTcpServer listener;
    if (listener.listen(QHostAddress::AnyIPv4, port))
        return std::nullopt;
    return int(listener.serverError());
}

}  // namespace kivo
