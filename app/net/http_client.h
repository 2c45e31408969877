#pragma once

#include "app/net/http_message.h"
#include "app/platform/network.h"

namespace kivo {

/// Where a client's connections go. With neither member they go to the URL's host, never through the system proxy.
struct HttpRoute {
    /// Through the HTTP inbound of one of our own cores. Takes precedence.
    std::optional<quint16> proxyPort;
    /// To this address whatever the URL names; the certificate must still match the URL's host.
    std::optional<IpAddress> fixedAddress;
};

struct HttpLimits {
    Duration open;  ///< For the connection with its tunnel and TLS.
    Duration head;  ///< From writing the request to the end of the answer's head.
    Duration body;  ///< For the whole body; when it is streamed, for each piece.
    qint64 maxBodySize = 16 * 1024 * 1024;

    static constexpr HttpLimits each(Duration limit) { return {limit, limit, limit}; }
};

/// An open connection on which nothing has been sent yet. Dropping it closes it.
struct HttpConnection {
    std::shared_ptr<Socket> socket;
};

/// An answer whose head has arrived and whose body is read piece by piece. Dropping it closes its connection.
class HttpStream {
public:
    struct State;
    explicit HttpStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

    const HttpResponse& head() const;
    std::optional<qint64> contentLength() const;

    /// The next piece of the body, or no bytes at its end.
    Task<QByteArray> readChunk() const;
    /// The head with the rest of the body.
    Task<HttpResponse> readAll() const;

private:
    std::shared_ptr<State> state_;
};

/// HTTP/1.1 on one route. A request is written exactly once and never retried. Finished connections are kept for 20 s
/// and used again. GET and HEAD follow up to five redirects, never from https to http, and take none of the caller's
/// headers but "user-agent" and "accept" to another host.
///
/// Calls fail with NetworkError, TimeoutError or HttpError. They own their state, so the client may be destroyed
/// while they run: that aborts them.
class HttpClient {
public:
    HttpClient(Network& network, Duration connectTimeout, HttpRoute route = {});
    HttpClient(HttpClient&&) noexcept = default;
    ~HttpClient();

    /// Opens a connection, sends the request and reads the whole answer, whatever its status.
    Task<HttpResponse> fetch(HttpRequest request, HttpLimits limits) const;
    /// The same up to the answer's head.
    Task<HttpStream> stream(HttpRequest request, HttpLimits limits) const;

    /// The two halves of `fetch`, for racing routes: open on each, send on the winner only.
    Task<HttpConnection> open(Url url, Duration limit) const;
    Task<HttpResponse> send(HttpConnection connection, HttpRequest request, HttpLimits limits) const;

    /// Aborts every call of this client and refuses new ones.
    void close();

    class Connections;

private:
    std::shared_ptr<Connections> connections_;
};

/// A client for the update hosts: through a core when there is a port, else to the update server's fixed address
/// when `direct`, else by name.
HttpClient makeHttpClient(Network& network, Duration connectTimeout, bool direct, std::optional<quint16> proxyPort);

}  // namespace kivo
