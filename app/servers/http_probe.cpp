#include "app/servers/http_probe.h"

#include "app/base/race.h"
#include "app/net/http_client.h"
#include "common/operator_profile.h"

namespace kivo {
namespace {

constexpr int kRequests = 2;

struct ProbeConnection {
    Url target;
    HttpConnection connection;
};

Task<ProbeConnection> openProxyTunnel(const HttpClient& client, Url target, Duration limit)
{
    const HttpConnection connection = co_await client.open(target, limit);
    co_return ProbeConnection{target, connection};
}

/// Two targets, as either may be blocked behind a server.
Task<ProbeConnection> openFirstTunnel(const HttpClient& client, Duration limit)
{
    const Url targets[] = {
        {.scheme = "https", .host = operator_profile::kConnectivityHost, .path = "/generate_204"},
        {.scheme = "https", .host = operator_profile::kTraceHost, .path = "/cdn-cgi/trace"},
    };
    std::vector<Task<ProbeConnection>> tunnels;
    for (const Url& target : targets)
        tunnels.push_back(openProxyTunnel(client, target, limit));
    return firstSuccess(std::move(tunnels));
}

}  // namespace

Task<std::optional<int>> httpProbeThroughProxy(Network& network, quint16 port, ProbeLimits limits)
{
    const HttpClient client(network, limits.connect, {port});
    const auto tunnel = co_await orNone(openFirstTunnel(client, limits.connect));
    if (!tunnel)
        co_return std::nullopt;

    // Any status is an answer, a redirect too.
    const HttpRequest request{tunnel->target, {{"Connection", "keep-alive"}}, "HEAD", {}, /*followRedirects=*/false};
    std::optional<int> best;
    for (int i = 0; i < kRequests; ++i) {
        const Stopwatch stopwatch;
        if (!co_await orNone(client.send(tunnel->connection, request, HttpLimits::each(limits.request))))
            break;
        const int time = std::max(1, int(stopwatch.elapsed().count()));
        best = std::min(time, best.value_or(time));
    }
    co_return best;
}

}  // namespace kivo
