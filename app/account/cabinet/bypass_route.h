#pragma once

#include "app/base/sequencing.h"
#include "app/net/http_client.h"
#include "app/servers/fetch_cores.h"

#include <QHash>

namespace kivo {

/// For either route to the cabinet.
inline constexpr HttpLimits kCabinetLimits{.open = 10s, .head = 15s, .body = 15s};

/// One running fetch core, used as a local proxy. The core stops when the session ends.
class BypassSession {
public:
    BypassSession(Network& network, quint16 port, ServerEntry server, qsizetype number);

    bool alive() const { return !ended_.settled(); }
    /// Young enough for a new request to finish within the core's lifetime.
    bool reusable() const;
    /// Puts off the end that comes with being idle.
    void touch();
    void end();
    Task<> ended() const { return ended_.wait(); }

    const ServerEntry server;
    const qsizetype number;  ///< The server's place among the candidates, from 1: what the log calls it.
    HttpClient client;
    bool announced = false;

private:
    Stopwatch age_;
    Promise<> ended_;
    Timer idleTimer_;
};

/// A connection to the cabinet on which nothing has been sent. Dropping it closes it.
struct OpenRoute {
    HttpConnection connection;
    std::shared_ptr<BypassSession> session;  ///< None on the direct route.
};

/// The way to the cabinet through a bypass server. Requests share a session, and a server that has failed is left alone
/// for five minutes.
class BypassRoute {
public:
    BypassRoute(Network& network, FetchCores& fetchCores) : network_(network), fetchCores_(fetchCores) {}

    bool available() const { return !fetchCores_.bypassCandidates().isEmpty(); }
    /// Tries up to three servers.
    Task<OpenRoute> open(Url url);
    /// Ends a session that failed a request, and holds that against its server.
    void dropBypassSession(BypassSession& session);

private:
    using Session = std::shared_ptr<BypassSession>;

    Task<OpenRoute> openThrough(Session session, Url url);
    Task<Session> getBypassSession();
    Task<Session> startBypassSession();
    Task<> runSession(ServerEntry server, qsizetype number, Promise<Session> started);
    void markFailed(const ServerEntry& server);
    bool failedRecently(const ServerEntry& server) const;

    Network& network_;
    FetchCores& fetchCores_;
    QHash<QString, Stopwatch> bypassFailures_;
    Session currentSession_;
    SharedWork<Session> pendingSessionStart_;
};

}  // namespace kivo
