/*
 * Sends a request over whichever connection opens first, direct or bypass. `chooseRoute` picks the
 * order from the last direct failure, which `openDirect` records and clears. `send` writes the
 * request once and turns a failure at any step into `CabinetOfflineError`.
 */
#include "app/account/cabinet/transport.h"

#include "app/base/race.h"

namespace kivo {
namespace {

constexpr Duration kStagger = 3s;
constexpr Duration kDirectFailureWindow = 600s;

}  // namespace

CabinetTransport::CabinetTransport(Network& network, FetchCores& fetchCores)
    : directClient_(network, kCabinetLimits.open), bypass_(network, fetchCores)
{}

Task<CabinetAnswer> CabinetTransport::send(HttpRequest request)
{
    // Declared outside the `try`, so that the handler can still reach the session.
    OpenRoute route;
    try {
        route = co_await chooseRoute(request.url);
        const HttpClient& client = route.session ? route.session->client : directClient_;
        const HttpResponse response = co_await client.send(std::move(route.connection), request, kCabinetLimits);
        const CabinetAnswer answer{response.status, response.text().toUtf8()};
        if (route.session)
            route.session->touch();
        co_return answer;
    } catch (const Error&) {
        // A session that failed is not kept for the next request. If no route opened, there is
        // none to drop.
        if (route.session)
            bypass_.dropBypassSession(*route.session);
        throw CabinetOfflineError();
    }
}

Task<OpenRoute> CabinetTransport::chooseRoute(Url url)
{
    if (!bypass_.available())
        return openDirect(url);
    // For 600 seconds after a direct failure the bypass goes first. The direct route still takes
    // part, and its success restores the usual order.
    if (lastDirectFailure_ && lastDirectFailure_->elapsed() < kDirectFailureWindow)
        return raceRoutes(bypass_.open(url), kStagger, [this, url] { return openDirect(url); });
    return raceRoutes(openDirect(url), kStagger, [this, url] { return bypass_.open(url); });
}

Task<OpenRoute> CabinetTransport::openDirect(Url url)
{
    try {
        HttpConnection connection = co_await directClient_.open(url, kCabinetLimits.open);
        lastDirectFailure_.reset();
        co_return OpenRoute{std::move(connection)};
    } catch (const Error&) {
        lastDirectFailure_.emplace();
        throw;
    }
}

}  // namespace kivo
