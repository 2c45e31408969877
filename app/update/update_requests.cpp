/*
 * Fetches small documents over HTTP with one 30 s limit for head and body together. A status other
 * than 200 becomes an HttpStatusError before the body is read. The fetchUpdate functions add the
 * second try by fixed address through retryByAddress, while httpGetText takes the one route it is
 * given.
 */
#include "app/update/update_requests.h"

#include "app/net/http_client.h"
#include "app/net/user_agent.h"

namespace kivo {
namespace {

constexpr Duration kConnectTimeout = 10s;
constexpr Duration kRequestLimit = 30s;

Task<HttpResponse> readIfOk(Task<HttpStream> head)
{
    const HttpStream answer = co_await head;
    if (answer.head().status != 200)
        throw HttpStatusError(answer.head().status);
    co_return co_await answer.readAll();
}

Task<HttpResponse> httpGet(Platform platform, Url url, UpdateRoute route)
{
    const HttpClient client = makeHttpClient(platform.network, kConnectTimeout, route.byAddress, route.proxyPort);
    const HttpRequest request{url, {{"user-agent", userAgent(platform.system)}}};
    co_return co_await withTimeLimit(readIfOk(client.stream(request, HttpLimits::each(kRequestLimit))), kRequestLimit);
}

}  // namespace

Task<QString> httpGetText(Platform platform, Url url, UpdateRoute route)
{
    co_return (co_await httpGet(platform, url, route)).text();
}

Task<QString> fetchUpdateText(Platform platform, Url url)
{
    // The job copies its values, because it may still run after this function has returned its
    // task.
    return retryByAddress([=](UpdateRoute route) { return httpGetText(platform, url, route); }, url);
}

Task<QByteArray> fetchUpdateBytes(Platform platform, Url url)
{
    co_return (co_await retryByAddress([=](UpdateRoute route) { return httpGet(platform, url, route); }, url)).body;
}

}  // namespace kivo
