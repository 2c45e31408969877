/*
 * Plays the remote side of each socket in memory. A connect or a CONNECT goes through `dial` to
 * `decide`, and a written request goes to the handler registered for its Host header, whose reply
 * returns by timer into `receive`. That method joins arriving bytes with a waiting `read`,
 * whichever comes first. Sockets share the network's logs, handlers and TLS processor time, and a
 * socket's token tells whether it is still open.
 */
#include "tests/fakes/platform/fake_network.h"

#include "app/base/url.h"

#include <stdexcept>

namespace kivo {
namespace {

/// Every request here arrives in one write.
FakeNetwork::Request parseRequest(const QByteArray& bytes)
{
    // The head must be complete: without the blank line the index is -1, which `first` does not
    // accept.
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    QStringList lines = QString::fromUtf8(bytes.first(headEnd)).split("\r\n");
    const QStringList requestLine = lines.takeFirst().split(u' ');

    FakeNetwork::Request request{.method = requestLine[0], .target = requestLine[1], .body = bytes.sliced(headEnd + 4)};
    for (const QString& line : lines)
        request.headers.insert(line.section(u':', 0, 0).toLower(), line.section(u':', 1).trimmed());
    request.host = Url::of("http://" + request.headers.value("host")).host;
    return request;
}

QByteArray serialize(const FakeNetwork::Reply& reply, bool withBody)
{
    // Content-Length states the body's size even when the body is left out, as HTTP allows for
    // HEAD.
    QString head = QString("HTTP/1.1 %1 Status\r\nContent-Length: %2\r\n").arg(reply.status).arg(reply.body.size());
    for (const auto& [name, value] : reply.headers.asKeyValueRange())
        head += name + ": " + value + "\r\n";
    return head.toUtf8() + "\r\n" + (withBody ? reply.body : QByteArray());
}

// The texts are taken by value because the coroutine outlives the caller's expression. An unknown
// name also fails only after the latency.
Task<QList<IpAddress>> answerLookup(Duration latency, QStringList texts)
{
    co_await delay(latency);
    if (texts.isEmpty())
        throw NetworkError("host not found");
    QList<IpAddress> addresses;
    for (const QString& text : texts)
        addresses.append(IpAddress::parse(text).value());
    co_return addresses;
}

}  // namespace

class FakeNetwork::FakeSocket final : public Socket {
public:
    // Holding a copy of the network's token is what makes `openSockets` count this socket, until
    // `close` lets it go.
    explicit FakeSocket(FakeNetwork& network) : network_(network), token_(network.socketToken_) {}
    ~FakeSocket() override { close(); }

    Task<> connect(const QString& host, quint16 port, std::optional<IpAddress> source) override
    {
        // For a silent target the callback never runs, so the wait ends only when the socket is
        // closed.
        dial({host, port, source}, [this](bool open) {
            open ? connected_.resolve() : connected_.reject(NetworkError("Connection refused"));
        });
        return connected_.wait();
    }

    Task<> startTls(const QString& serverName) override
    {
        // A name passes when some handler serves it, whichever host was dialed.
        if (!token_ || !network_.handlers_.contains(serverName))
            throw NetworkError("The host name did not match the certificate");
        // A fresh promise lets one socket set up TLS again, for instance after a CONNECT.
        secured_ = {};
        takeTurns(network_.tlsCost > 0ms ? kTlsTurns : 0);
        return secured_.wait();
    }

    void write(const QByteArray& bytes) override
    {
        if (!token_)
            return;
        Request request = parseRequest(bytes);
        if (request.method == u"CONNECT") {
            const quint16 port = Url::of("http://" + request.target).effectivePort();
            // The port connected to so far becomes the proxy port, and `dial` then stores the new
            // target. Later requests on this socket thus carry the whole route. Missing
            // authorization gives 407 even if the target is open, and a silent target gets no
            // answer at all.
            dial({request.host, port, {}, dial_.port}, [this, request](bool open) {
                const bool authorized = request.headers.value("proxy-authorization").startsWith("Basic ");
                receive(serialize({.status = !authorized ? 407 : open ? 200 : 503}, false));
            });
            return;
        }
        request.dial = dial_;
        network_.requests.append(request);
        const Handler handler = network_.handlers_.value(request.host);
        const Reply reply = handler ? handler(request) : Reply{.status = 502};
        if (reply.rawPieces.isEmpty())
            timer_.startOnce(reply.delay, [=, this] { receive(serialize(reply, request.method != u"HEAD")); });
        else
            sendPieces(reply.rawPieces, reply.delay);
    }

    Task<QByteArray> read() override
    {
        const auto bytes = reader_.emplace();
        // Bytes may have come before this read. The empty `receive` hands them over at once, or
        // reports that the connection has ended.
        receive({});
        return bytes.wait();
    }

    bool idle() const override { return token_ && !peerClosed_ && unread_.isEmpty(); }

    void close() override
    {
        // The token goes first, since `receive` rejects a waiting read only once it is gone.
        // Stopping the timer keeps a pending reply from arriving later.
        token_.reset();
        timer_.stop();
        connected_.reject(NetworkError("connection cancelled"));
        secured_.reject(NetworkError("connection cancelled"));
        receive({});
    }

private:
    static constexpr int kTlsTurns = 4;

    /// Those of a TLS set-up on the shared processor, each behind the turns asked for before it.
    void takeTurns(int left)
    {
        if (left == 0) {
            secured_.resolve();
            return;
        }
        const Duration now = Clock::current().steady();
        Duration& freeAt = network_.processorFreeAt_;
        // With a cost of 40 ms a turn takes 10 ms. Two sockets starting together alternate: the
        // first has its turns done at 10, 30, 50 and 70 ms, the second at 20, 40, 60 and 80. The
        // `max` keeps idle time from being saved up.
        freeAt = std::max(freeAt, now) + network_.tlsCost / kTlsTurns;
        timer_.startOnce(freeAt - now, [this, left] { takeTurns(left - 1); });
    }

    void dial(const Dial& target, const std::function<void(bool open)>& done)
    {
        dial_ = target;
        const Reach reach = network_.decide(target);
        if (token_ && reach.outcome != Reach::silent)
            timer_.startOnce(reach.latency, [=] { done(reach.outcome == Reach::open); });
    }

    void sendPieces(const QByteArrayList& pieces, Duration pause)
    {
        timer_.startOnce(pause, [=, this] {
            // Set before the last piece is delivered, so a read after it resolves with empty
            // bytes, the end of the stream.
            peerClosed_ = pieces.size() == 1;
            receive(pieces.first());
            if (!peerClosed_)
                sendPieces(pieces.sliced(1), pause);
        });
    }

    void receive(const QByteArray& bytes)
    {
        unread_ += bytes;
        if (!reader_ || reader_->settled())
            return;
        if (!token_)
            reader_->reject(NetworkError("connection cancelled"));
        else if (!unread_.isEmpty() || peerClosed_)
            reader_->resolve(std::exchange(unread_, {}));
    }

    FakeNetwork& network_;
    std::shared_ptr<int> token_;
    Dial dial_;
    Timer timer_;
    Promise<> connected_;
    Promise<> secured_;
    std::optional<Promise<QByteArray>> reader_;
    QByteArray unread_;
    bool peerClosed_ = false;
};

FakeNetwork::Reach FakeNetwork::decide(const Dial& dial)
{
    // Logged before the verdict, so refused and silent dials appear in `dials` too.
    dials.append(dial);
    if (const auto decided = reach ? reach(dial) : std::nullopt)
        return *decided;
    return {dial.host == u"127.0.0.1" || handlers_.contains(dial.host) ? Reach::open : Reach::refused};
}

std::unique_ptr<Socket> FakeNetwork::makeSocket()
{
    return std::make_unique<FakeSocket>(*this);
}

Task<QList<IpAddress>> FakeNetwork::lookup(const QString& host)
{
    return answerLookup(dnsLatency, dns.value(host));
}

Task<QList<NetworkInterface>> FakeNetwork::interfaces()
{
    // The worker gets copies, so a test may change the adapters while the listing runs.
    return runOnWorker([list = adapters, broken = adaptersBroken] {
        if (broken)
            throw std::logic_error("no adapters");
        return list;
    });
}

QList<quint16> FakeNetwork::reserveLocalPorts(int count)
{
    QList<quint16> ports;
    while (ports.size() < count) {
        // Counts from 20001 up to 60000 and then goes on at 20000, so successive calls give
        // different ports until the range wraps.
        nextPort_ = nextPort_ < 60000 ? nextPort_ + 1 : 20000;
        ports.append(nextPort_);
    }
    return ports;
}

}  // namespace kivo
