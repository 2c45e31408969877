/*
 * Runs HTTP exchanges over sockets that one shared `Connections` object makes, pools and can
 * abort. A call takes the socket it is given, a pooled one or a new one, writes the request, reads
 * the head and repeats this for redirects; the body is then pulled piece by piece, and a finished,
 * reusable socket goes back to the pool. Running calls and streams hold the shared object and
 * their own state, so they outlast the client, whose end closes their sockets.
 */
#include "app/net/http_client.h"

#include "common/operator_profile.h"

#include <list>

namespace kivo {
namespace {

constexpr Duration kIdleLifetime = 20s;
constexpr int kMaxRedirects = 5;

/// One time limit over several waits.
class Deadline {
public:
    explicit Deadline(Duration limit) : limit_(limit) {}

    template <typename T>
    Task<T> bound(Task<T> task) const
    {
        // Each wait gets what the earlier ones left: of 10 s with 7 s gone, 3 s remain. The error
        // is still made from the whole limit.
        return withTimeLimit(std::move(task), limit_ - stopwatch_.elapsed(), timeoutAfter(limit_));
    }

private:
    Duration limit_;
    Stopwatch stopwatch_;
};

QString originOf(const Url& url)
{
    // The effective port makes a URL with its default port written out and one without it the same
    // origin.
    return Url{.scheme = url.scheme, .host = url.host, .port = url.effectivePort()}.toString();
}

Task<> readHead(Socket& socket, ResponseParser& parser, Deadline deadline)
{
    // An empty read means a closed connection and makes `feed` throw, so the loop ends.
    while (!parser.hasHead())
        parser.feed(co_await deadline.bound(socket.read()));
}

Task<> openTunnel(Socket& socket, Url url, Deadline deadline)
{
    socket.write(serializeConnect(url));
    // The method matters: after CONNECT the bytes that follow the head are the tunnel, not a body.
    ResponseParser answer("CONNECT");
    co_await readHead(socket, answer, deadline);
    if (answer.head().status != 200)
        throw HttpError(QString("proxy answered %1").arg(answer.head().status));
}

/// The request that a redirect leads to, or none when the answer is to be handed to the caller.
std::optional<HttpRequest> redirected(HttpRequest request, const HttpResponse& answer)
{
    const auto location = answer.header(u"location");
    if (!request.followRedirects || (request.method != u"GET" && request.method != u"HEAD") || !location ||
        !QList{301, 302, 303, 307, 308}.contains(answer.status))
        return std::nullopt;

    const auto target = request.url.resolved(*location);
    if (!target || (request.url.isHttps() && !target->isHttps()))
        throw HttpError("redirect to an unsafe address");
    // Scheme and port count too: from http to https on one host the headers are also cut. The two
    // kept names must be in lower case, as they are compared exactly.
    if (originOf(*target) != originOf(request.url))
        request.headers.removeIf(
            [](const auto& header) { return header.first != u"user-agent" && header.first != u"accept"; });
    request.url = *target;
    return request;
}

}  // namespace

/// The sockets of one client: it makes them, keeps the idle ones and can abort them all.
class HttpClient::Connections {
public:
    Connections(Network& network, Duration connectTimeout, HttpRoute route)
        : network_(network), connectTimeout_(connectTimeout), route_(route)
    {}

    Task<HttpConnection> open(Url url, Duration limit)
    {
        if (closed_)
            throw NetworkError("connection cancelled");
        if (url.host.isEmpty() || (!url.isHttps() && url.scheme != u"http"))
            throw HttpError("not a web address");
        if (auto socket = takeIdle(originOf(url)))
            co_return HttpConnection{std::move(socket)};

        // From here on nothing touches `this`: the client may be gone after any wait.
        const std::shared_ptr<Socket> socket = makeSocket();
        const HttpRoute route = route_;
        // A direct connection gets the shorter limit: with 30 s asked and a connect timeout of 5
        // s, TCP and TLS share 5 s. Through a proxy the full limit covers the tunnel as well.
        const Deadline deadline(route.proxyPort ? limit : std::min(limit, connectTimeout_));
        if (route.proxyPort) {
            co_await deadline.bound(socket->connect("127.0.0.1", *route.proxyPort));
            co_await openTunnel(*socket, url, deadline);
        } else {
            const QString host = route.fixedAddress ? route.fixedAddress->toString() : url.host;
            co_await deadline.bound(socket->connect(host, url.effectivePort()));
        }
        // The name is the URL's host even when the socket leads to a fixed address or a proxy.
        if (url.isHttps())
            co_await deadline.bound(socket->startTls(url.host));
        co_return HttpConnection{socket};
    }

    void keepIdle(const Url& url, std::shared_ptr<Socket> socket)
    {
        if (closed_)
            return;
        // Emplaced first, because the timer needs the entry's iterator; a list keeps it valid
        // while other entries come and go.
        const auto entry = idle_.emplace(idle_.end());
        entry->origin = originOf(url);
        entry->socket = std::move(socket);
        entry->expiry.startOnce(kIdleLifetime, [this, entry] { idle_.erase(entry); });
    }

    void close()
    {
        // Set first, so that calls which end because of this put nothing back into the pool.
        closed_ = true;
        idle_.clear();
        // The list is emptied before the loop, so nothing that a closing socket sets off can
        // change what is being walked.
        for (const auto& entry : std::exchange(sockets_, {})) {
            if (const auto socket = entry.lock())
                socket->close();
        }
    }

private:
    struct Idle {
        QString origin;
        std::shared_ptr<Socket> socket;
        Timer expiry;
    };

    std::shared_ptr<Socket> makeSocket()
    {
        // Only weak pointers are kept, so a socket goes with its last user; the dead ones are
        // cleared here, or the list would grow with every connection.
        std::erase_if(sockets_, [](const auto& socket) { return socket.expired(); });
        std::shared_ptr<Socket> socket = network_.makeSocket();
        sockets_.push_back(socket);
        return socket;
    }

    std::shared_ptr<Socket> takeIdle(const QString& origin)
    {
        idle_.remove_if([](const Idle& entry) { return !entry.socket->idle(); });
        const auto entry = std::ranges::find(idle_, origin, &Idle::origin);
        if (entry == idle_.end())
            return nullptr;
        auto socket = std::move(entry->socket);
        // Takes the expiry timer along, so that it cannot fire for a socket in use.
        idle_.erase(entry);
        return socket;
    }

    Network& network_;
    Duration connectTimeout_;
    HttpRoute route_;
    std::vector<std::weak_ptr<Socket>> sockets_;
    std::list<Idle> idle_;
    bool closed_ = false;
};

using SharedConnections = std::shared_ptr<HttpClient::Connections>;

struct HttpStream::State {
    SharedConnections connections;
    std::shared_ptr<Socket> socket;
    Url url;
    HttpLimits limits;
    ResponseParser parser;
};

namespace {

using SharedStream = std::shared_ptr<HttpStream::State>;

Task<QByteArray> nextChunk(SharedStream stream, Deadline deadline)
{
    QByteArray chunk = stream->parser.takeBody();
    while (chunk.isEmpty() && !stream->parser.done()) {
        stream->parser.feed(co_await deadline.bound(stream->socket->read()));
        chunk = stream->parser.takeBody();
    }
    // The socket goes back with the last piece, not at the empty read after it. Later calls find
    // the parser done and never touch the null socket.
    if (stream->socket && stream->parser.reusable())
        stream->connections->keepIdle(stream->url, std::exchange(stream->socket, nullptr));
    co_return chunk;
}

Task<HttpResponse> wholeAnswer(SharedStream stream)
{
    const Deadline deadline(stream->limits.body);
    QByteArray body;
    for (QByteArray chunk; !(chunk = co_await nextChunk(stream, deadline)).isEmpty();) {
        if (body.size() + chunk.size() > stream->limits.maxBodySize)
            throw HttpError("the answer is too large");
        body += chunk;
    }
    co_return HttpResponse{stream->parser.head().status, stream->parser.head().headers, body};
}

/// Sends the request on `socket`, or on a new connection when there is none, and follows the redirects.
Task<HttpStream> exchange(SharedConnections connections, std::shared_ptr<Socket> socket, HttpRequest request,
                          HttpLimits limits)
{
    // Up to six requests: the first and five redirects.
    for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
        // Made before connecting, so an invalid header fails without opening a connection.
        const QByteArray bytes = serializeRequest(request);
        if (!socket)
            socket = (co_await connections->open(request.url, limits.open)).socket;
        const SharedStream stream(
            new HttpStream::State{connections, std::move(socket), request.url, limits, ResponseParser(request.method)});
        stream->socket->write(bytes);
        co_await readHead(*stream->socket, stream->parser, Deadline(limits.head));

        auto next = redirected(request, stream->parser.head());
        if (!next)
            co_return HttpStream(stream);
        request = std::move(*next);
        // The redirect's stream is dropped with its unread body, and the next round opens for the
        // new URL.
        socket = nullptr;
    }
    throw HttpError("too many redirects");
}

Task<HttpResponse> readToEnd(Task<HttpStream> head)
{
    const HttpStream stream = co_await head;
    co_return co_await stream.readAll();
}

}  // namespace

const HttpResponse& HttpStream::head() const
{
    return state_->parser.head();
}

std::optional<qint64> HttpStream::contentLength() const
{
    return state_->parser.contentLength();
}

Task<QByteArray> HttpStream::readChunk() const
{
    // A new deadline for each piece, unlike `readAll`, where one covers the whole body.
    return nextChunk(state_, Deadline(state_->limits.body));
}

Task<HttpResponse> HttpStream::readAll() const
{
    return wholeAnswer(state_);
}

HttpClient::HttpClient(Network& network, Duration connectTimeout, HttpRoute route)
    : connections_(std::make_shared<Connections>(network, connectTimeout, route))
{}

HttpClient::~HttpClient()
{
    close();
}

Task<HttpResponse> HttpClient::fetch(HttpRequest request, HttpLimits limits) const
{
    return readToEnd(stream(std::move(request), limits));
}

Task<HttpStream> HttpClient::stream(HttpRequest request, HttpLimits limits) const
{
    return exchange(connections_, nullptr, std::move(request), limits);
}

Task<HttpConnection> HttpClient::open(Url url, Duration limit) const
{
    return connections_->open(std::move(url), limit);
}

Task<HttpResponse> HttpClient::send(HttpConnection connection, HttpRequest request, HttpLimits limits) const
{
    // The socket is not compared with the request's URL, so it must have been opened for that
    // origin.
    return readToEnd(exchange(connections_, std::move(connection.socket), std::move(request), limits));
}

void HttpClient::close()
{
    // Null after a move, when the destructor still comes here.
    if (connections_)
        connections_->close();
}

HttpClient makeHttpClient(Network& network, Duration connectTimeout, bool direct, std::optional<quint16> proxyPort)
{
    // An address that does not parse leaves none fixed, and the host name is used.
    const auto address = direct ? IpAddress::parse(QString(operator_profile::kUpdateAddress)) : std::nullopt;
    return {network, connectTimeout, {proxyPort, address}};
}

}  // namespace kivo
