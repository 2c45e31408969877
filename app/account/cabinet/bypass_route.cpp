/*
 * Opens connections through a fetch core that runs as a local proxy, and moves on to another
 * server when one fails. open() takes the current session, or joins a start that is under way, and
 * connects through it. A failure marks the server and ends the session, so the next attempt has to
 * choose afresh. runSession ties the core to the session: the core is kept until the session's
 * ended promise resolves or its lifetime runs out.
 */
#include "app/account/cabinet/bypass_route.h"

#include "app/base/log.h"

namespace kivo {
namespace {

constexpr int kTries = 3;
constexpr Duration kCoreStartLimit = 15s;
constexpr Duration kCoreLifetime = 300s;
// Leaves 60 s of the core's lifetime. The limits for open, head and body add up to 40 s, so a
// request that begins on a session 239 s old still has time to finish.
constexpr Duration kReuseLimit = 240s;
constexpr Duration kIdleLimit = 40s;
constexpr Duration kFailureMemory = 300s;

// A type of its own, so that open() can tell it from failures worth another try: with no server
// left, trying again would change nothing.
struct NoBypassServerError : Error {
    NoBypassServerError() : Error("no bypass server is left to try") {}
};

void logServer(qsizetype number, const QString& event)
{
    logLine(QString("cabinet: bypass server #%1 %2").arg(number).arg(event));
}

}  // namespace

BypassSession::BypassSession(Network& network, quint16 port, ServerEntry server, qsizetype number)
    : server(std::move(server)), number(number), client(network, kCabinetLimits.open, {.proxyPort = port})
{}

bool BypassSession::reusable() const
{
    return alive() && age_.elapsed() < kReuseLimit;
}

void BypassSession::touch()
{
    if (alive())
        idleTimer_.startOnce(kIdleLimit, [this] { end(); });
}

void BypassSession::end()
{
    // One session can get here several times, from the idle timer, a failed request and
    // runSession. Resolving the promise is what lets the core stop.
    idleTimer_.stop();
    client.close();
    ended_.resolve();
}

Task<OpenRoute> BypassRoute::open(Url url)
{
    for (int attempt = 1;; ++attempt) {
        try {
            co_return co_await openThrough(co_await getBypassSession(), url);
        } catch (const NoBypassServerError&) {
            throw;
        } catch (const Error&) {
            // The failed attempt has already marked its server, so the next pass picks another.
            // The third failure reaches the caller unchanged.
            if (attempt == kTries)
                throw;
        }
    }
}

void BypassRoute::dropBypassSession(BypassSession& session)
{
    markFailed(session.server);
    session.end();
}

Task<OpenRoute> BypassRoute::openThrough(Session session, Url url)
{
    try {
        session->touch();  // Lest it end as idle while the connection is being made.
        HttpConnection connection = co_await session->client.open(url, kCabinetLimits.open);
        session->touch();
        // Many requests may share the session, but the log names it once.
        if (!std::exchange(session->announced, true))
            logLine(QString("cabinet: through bypass server #%1").arg(session->number));
        co_return OpenRoute{std::move(connection), session};
    } catch (const Error& error) {
        logServer(session->number, "failed: " + errorText(error));
        dropBypassSession(*session);
        throw;
    }
}

Task<BypassRoute::Session> BypassRoute::getBypassSession()
{
    // A session that is too old goes on serving the requests that hold it, and ends by itself.
    if (currentSession_ && currentSession_->reusable())
        co_return std::as_const(currentSession_);
    // Requests that arrive while a core is starting wait for that same start and do not launch one
    // each.
    co_return co_await pendingSessionStart_.join([this] { return startBypassSession(); });
}

Task<BypassRoute::Session> BypassRoute::startBypassSession()
{
    const ServerList servers = fetchCores_.bypassCandidates();
    const auto server = std::ranges::find_if(servers, [this](const auto& entry) { return !failedRecently(entry); });
    if (server == servers.end())
        throw NoBypassServerError();
    // Counted over the whole list, so recent failures do not shift it: when the first of two
    // servers is skipped, the second is still #2.
    const qsizetype number = server - servers.begin() + 1;

    const Promise<Session> started;
    Timer startTimer;
    // The rejection makes the wait below throw, which marks the server as failed. A core that
    // comes up later finds the promise settled, and its session is ended at once.
    startTimer.startOnce(kCoreStartLimit, [&] {
        if (!started.settled())
            logServer(number, "did not start in time");
        started.reject(timeoutAfter(kCoreStartLimit));
    });
    spawn(runSession(*server, number, started));
    try {
        currentSession_ = co_await started.wait();
        co_return std::as_const(currentSession_);
    } catch (const Error&) {
        markFailed(*server);
        throw;
    }
}

Task<> BypassRoute::runSession(ServerEntry server, qsizetype number, Promise<Session> started)
{
    Session session;
    // Runs once the core listens on the port. The task it returns stays open as long as the
    // session does, and the core with it.
    const auto serve = [&](quint16 port) {
        session = std::make_shared<BypassSession>(network_, port, server, number);
        if (started.settled())
            session->end();  // The core comes too late.
        started.resolve(session);
        return session->ended();
    };
    try {
        co_await fetchCores_.runThroughBypassCore(server, serve, kCoreLifetime);
    } catch (const std::exception& error) {
        // When the time limit has already settled the start, it has written its own line to the
        // log.
        if (!started.settled())
            logServer(number, "did not start: " + errorText(error));
        started.reject(std::current_exception());
    }
    // However the core came to stop, the session must count as ended; otherwise reusable() could
    // go on offering a proxy that is gone.
    if (session)
        session->end();
}

void BypassRoute::markFailed(const ServerEntry& server)
{
    // Replaces an earlier entry for the same address, so a new failure starts the five minutes
    // again.
    bypassFailures_.insert(server.addressKey(), Stopwatch());
}

bool BypassRoute::failedRecently(const ServerEntry& server) const
{
    const auto failure = bypassFailures_.find(server.addressKey());
    return failure != bypassFailures_.end() && failure->elapsed() <= kFailureMemory;
}

}  // namespace kivo
