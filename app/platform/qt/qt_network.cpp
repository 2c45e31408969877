#include "app/platform/qt/qt_network.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

namespace kivo {
namespace {

/// A thread on which sockets do their work, with the commands that the UI thread gives them, in order. Setting up
/// TLS costs milliseconds of CPU apiece under Wine, and a check through thousands of servers sets up thousands at
/// once: on the UI thread that held the window. Made on first use and kept for the process, as a thread cannot be
/// joined safely while the module unloads.
///
/// A few threads, each socket on the one with the fewest. On one, a check through 3,000 servers spent some 40 s on the
/// TLS of its first pass under Wine, most of it in the socket calls around each handshake, which threads make side by
/// side. The TLS calls themselves take turns (cmake/qt-patches/sspi-turns.patch): Wine's TLS keeps its sessions'
/// handles in one table, which two threads setting up TLS at once were seen to corrupt ("Internal error").
///
/// Qt's posted events are the wrong road for those commands: Windows tells a socket's events by messages, and while a
/// thread's queue is never without one, as with a hundred sockets setting up TLS, Qt hands on posted events only when
/// it next finds the queue empty. Commands were seen waiting 150 ms on average and 5 s at worst, which every probe's
/// time included. So the thread takes its commands before each message it handles, and after a posted wake-up when it
/// has none.
class SocketThread : private QAbstractNativeEventFilter {
public:
    /// The thread for a new socket, until `release`: the one with the fewest sockets, or a new one while each has
    /// many, as each thread costs memory. From the UI thread, as `release`.
    static SocketThread& take()
    {
        static auto* const threads = new std::vector<SocketThread*>;  // Never destroyed: see above.
        static const auto most = size_t(std::clamp(QThread::idealThreadCount(), 1, kMostThreads));
        const auto least = std::ranges::min_element(*threads, {}, &SocketThread::sockets_);
        SocketThread* const chosen =
            least == threads->end() || ((*least)->sockets_ >= kSocketsBeforeAnother && threads->size() < most)
                ? threads->emplace_back(new SocketThread)
                : *least;
        ++chosen->sockets_;
        return *chosen;
    }

    void release() { --sockets_; }

    /// From the UI thread.
    void post(std::function<void()> command)
    {
        const std::scoped_lock lock(lock_);
        commands_.push_back(std::move(command));
        if (!wakeUpPosted_) {
            wakeUpPosted_ = true;
            QMetaObject::invokeMethod(home_, [this] { wokenUp(); }, Qt::QueuedConnection);
        }
    }

private:
    static constexpr int kMostThreads = 4;  // In that check each of four was on the CPU for under half the time.
    /// A connect's few sockets stay on one.
    static constexpr int kSocketsBeforeAnother = 64;

    SocketThread()
    {
        auto* thread = new QThread;
        thread->setObjectName("sockets");
        home_->moveToThread(thread);
        thread->start();
        QMetaObject::invokeMethod(
            home_, [this] { QAbstractEventDispatcher::instance()->installNativeEventFilter(this); },
            Qt::QueuedConnection);
    }

    /// Before the thread handles a message: no socket is in one of its signals then.
    bool nativeEventFilter(const QByteArray&, void*, qintptr*) override
    {
        takeCommands();
        return false;
    }

    void wokenUp()
    {
        {
            const std::scoped_lock lock(lock_);
            wakeUpPosted_ = false;
        }
        takeCommands();
    }

    void takeCommands()
    {
        for (;;) {
            std::function<void()> command;
            {
                const std::scoped_lock lock(lock_);
                if (commands_.empty())
                    return;
                command = std::move(commands_.front());
                commands_.pop_front();
            }
            command();
        }
    }

    QObject* const home_ = new QObject;  // Kept for the process, as the thread.
    std::mutex lock_;
    std::deque<std::function<void()>> commands_;
    bool wakeUpPosted_ = false;
    int sockets_ = 0;  // On the UI thread.
};

/// What the socket thread tells the UI thread, in the order told. It is taken a few milliseconds' worth a turn: the
/// answers of thousands of sockets at once, each one posted event, would hold the window until all were taken.
class Inbox {
public:
    static Inbox& instance()
    {
        static auto* inbox = new Inbox;  // Never destroyed, as the thread that uses it.
        return *inbox;
    }

    /// From any thread.
    void put(std::function<void()> job)
    {
        const std::scoped_lock lock(lock_);
        jobs_.push_back(std::move(job));
        if (!called_)
            call();
    }

private:
    static constexpr auto kTurn = 5ms;

    /// Under the lock.
    void call()
    {
        called_ = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { take(); }, Qt::QueuedConnection);
    }

    void take()
    {
        QElapsedTimer turn;
        turn.start();
        for (;;) {
            std::function<void()> job;
            {
                const std::scoped_lock lock(lock_);
                if (jobs_.empty()) {
                    called_ = false;
                    return;
                }
                if (turn.elapsed() >= kTurn.count()) {
                    call();  // The rest after the queue's next turn.
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex lock_;
    std::deque<std::function<void()>> jobs_;
    bool called_ = false;
};

/// A socket for the UI thread whose Qt socket lives on a socket thread. Commands go there in order, and what happens
/// there comes back in order.
class QtSocket final : public Socket {
public:
    QtSocket() : line_(std::make_shared<Line>(SocketThread::take(), this)) {}

    ~QtSocket() override
    {
        line_->thread.release();
        line_->front = nullptr;
        line_->post([](Line& line) {
            if (line.socket) {
                line.socket->disconnect();
                line.socket->abort();
                line.socket.reset();
            }
        });
    }

    Task<> connect(const QString& host, quint16 port, std::optional<IpAddress> source) override
    {
        return startStep([&] {
            line_->post([host, port, source](Line& line) {
                QSslSocket& socket = line.made();
                if (source && !socket.bind(QHostAddress(source->toString())))
                    line.tell([reason = socket.errorString()](QtSocket& front) { front.fail(reason); });
                else
                    socket.connectToHost(host, port);
            });
        });
    }

    Task<> startTls(const QString& serverName) override
    {
        return startStep([&] {
            line_->post([serverName](Line& line) {
                QSslSocket& socket = line.made();
                QSslConfiguration configuration = socket.sslConfiguration();
                configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
                // The system's chain engine trusts the system's roots by itself. Qt would also copy its own list of
                // them into a store of each socket, and open the system's store for each handshake, which Wine reads
                // from the registry each time.
                configuration.setCaCertificates({});
                socket.setSslConfiguration(configuration);
                socket.setPeerVerifyMode(QSslSocket::VerifyPeer);
                socket.setPeerVerifyName(serverName);
                socket.startClientEncryption();
            });
        });
    }

    void write(const QByteArray& bytes) override
    {
        if (!error_)
            line_->post([bytes](Line& line) { line.made().write(bytes); });
    }

    Task<QByteArray> read() override
    {
        const auto bytes = reader_.emplace();
        deliver();
        return bytes.wait();
    }

    bool idle() const override { return !error_ && connected_ && received_.isEmpty(); }

    void close() override
    {
        line_->post([](Line& line) {
            if (line.socket) {
                line.socket->disconnect();
                line.socket->abort();
            }
        });
        received_.clear();
        peerClosed_ = false;
        fail("connection cancelled");
    }

private:
    /// What both threads share: `front` is used on the UI thread only, `socket` on its own thread only.
    struct Line : std::enable_shared_from_this<Line> {
        Line(SocketThread& thread, QtSocket* front) : thread(thread), front(front) {}

        /// Runs the job on the socket's thread.
        void post(std::function<void(Line&)> job)
        {
            thread.post([line = shared_from_this(), job = std::move(job)] { job(*line); });
        }

        /// From the socket's thread: runs the job on the UI thread, unless the front has gone by then.
        void tell(std::function<void(QtSocket&)> event)
        {
            Inbox::instance().put([line = shared_from_this(), event = std::move(event)] {
                if (line->front)
                    event(*line->front);
            });
        }

        /// On the socket's thread: the Qt socket, made on first use.
        QSslSocket& made()
        {
            if (socket)
                return *socket;
            socket = std::make_unique<QSslSocket>();
            QSslSocket* raw = socket.get();
            QObject::connect(raw, &QSslSocket::connected, [this, raw] {
                raw->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                tell([](QtSocket& front) {
                    front.connected_ = true;
                    front.step_.resolve();
                });
            });
            QObject::connect(raw, &QSslSocket::encrypted,
                             [this] { tell([](QtSocket& front) { front.step_.resolve(); }); });
            QObject::connect(raw, &QSslSocket::readyRead, [this, raw] {
                tell([bytes = raw->readAll()](QtSocket& front) {
                    front.received_ += bytes;
                    front.deliver();
                });
            });
            QObject::connect(raw, &QSslSocket::errorOccurred, [this, raw](QAbstractSocket::SocketError error) {
                const bool closed = error == QAbstractSocket::RemoteHostClosedError;
                tell([reason = raw->errorString(), closed](QtSocket& front) {
                    front.peerClosed_ = closed;
                    front.fail(reason);
                });
            });
            return *socket;
        }

        SocketThread& thread;
        QtSocket* front;
        std::unique_ptr<QSslSocket> socket;
    };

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
        if (!received_.isEmpty())
            reader_->resolve(std::exchange(received_, {}));
        else if (peerClosed_)
            reader_->resolve();
        else if (error_)
            reader_->reject(*error_);
    }

    std::shared_ptr<Line> line_;
    Promise<> step_;
    std::optional<Promise<QByteArray>> reader_;
    std::optional<NetworkError> error_;
    QByteArray received_;
    bool connected_ = false;
    bool peerClosed_ = false;
};

/// A loopback port that a bound socket holds until it is destroyed. A Qt listener would do at two to three times the
/// cost under Wine, some 1.3 s for the 3,000 ports of a check: it also listens, and watches for connections.
class HeldPort {
public:
    HeldPort()
    {
#ifdef Q_OS_WIN
        static const bool started = [] {
            WSADATA data;
            return WSAStartup(MAKEWORD(2, 2), &data) == 0;
        }();
        if (!started) {
            error_ = WSASYSNOTREADY;
            return;
        }
#endif
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto length = Length(sizeof address);
        if (socket_ == kNoSocket || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            error_ = lastError();
        else
            port_ = ntohs(address.sin_port);
    }

    ~HeldPort()
    {
        if (socket_ != kNoSocket)
            closeSocket(socket_);
    }

    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    /// None when the system gave none.
    std::optional<quint16> port() const { return port_; }
    QString errorText() const { return qt_error_string(error_); }

private:
#ifdef Q_OS_WIN
    using Handle = SOCKET;
    using Length = int;
    static constexpr Handle kNoSocket = INVALID_SOCKET;
    static int lastError() { return WSAGetLastError(); }
    static void closeSocket(Handle socket) { closesocket(socket); }
#else
    using Handle = int;
    using Length = socklen_t;
    static constexpr Handle kNoSocket = -1;
    static int lastError() { return errno; }
    static void closeSocket(Handle socket) { ::close(socket); }
#endif

    Handle socket_ = kNoSocket;
    std::optional<quint16> port_;
    int error_ = 0;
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
    // The lock is held for the bookkeeping of one port at a time, never over a bind: a check reserves a port for
    // each of thousands of servers on a worker, and a connect that asks for its three meanwhile waits on the UI thread.
    constexpr auto kHandOverTime = 60s;
    constexpr std::size_t kMostRemembered = 4096;
    const auto now = std::chrono::steady_clock::now();
    {
        const std::scoped_lock lock(portsLock_);
        while (!portsHandedOut_.empty() &&
               (now - portsHandedOut_.front().time > kHandOverTime || portsHandedOut_.size() > kMostRemembered)) {
            recentPorts_.remove(portsHandedOut_.front().port);
            portsHandedOut_.pop_front();
        }
    }

    QList<quint16> ports;
    QList<quint16> recent;
    std::deque<HeldPort> held;  // All stay open to the end: the system gives each a port of its own.
    while (ports.size() < count) {
        const HeldPort& holder = held.emplace_back();
        if (const auto port = holder.port()) {
            const std::scoped_lock lock(portsLock_);
            if (recentPorts_.contains(*port)) {
                recent.append(*port);
            } else {
                ports.append(*port);
                recentPorts_.insert(*port);  // At once, so that a reservation on another thread passes it over.
                portsHandedOut_.push_back({*port, now});
            }
            continue;
        }
        if (ports.size() + recent.size() < count)
            throw NetworkError(holder.errorText());
        ports += recent.first(count - ports.size());
        break;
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
