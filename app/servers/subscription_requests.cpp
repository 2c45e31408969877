#include "app/servers/subscription_requests.h"

#include "app/base/log.h"
#include "app/core/i18n.h"
#include "app/corecfg/core_refusals.h"
#include "app/net/http_client.h"
#include "app/net/name_resolution.h"
#include "app/net/user_agent.h"
#include "app/servers/access_grant.h"
#include "app/servers/fetch_cores.h"
#include "app/servers/servers_cache.h"
#include "app/servers/subscription_answer.h"
#include "app/servers/subscription_json.h"
#include "app/servers/subscription_link.h"
#include "app/servers/template_cache.h"

namespace kivo {
namespace {

constexpr Duration kConnectTimeout = 10s;
constexpr HttpLimits kListLimits = HttpLimits::each(15s);
constexpr HttpLimits kGrantLimits{.open = 15s, .head = 25s, .body = 15s};
constexpr Duration kJsonLimit = 20s;
/// A fetch core must outlive the JSON request by this much, or the list would be lost with it.
constexpr Duration kFetchCoreMargin = 2s;

QString printableAscii(const QString& text)
{
    QString cleaned;
    for (const char32_t c : text.toUcs4())
        cleaned += c >= U' ' && c <= U'~' ? QChar(c) : QChar(u'?');
    return cleaned.trimmed();
}

/// Everything that describes this device but its id.
HttpHeaders deviceHeaders(const SubscriptionRoute& route)
{
    return {{"user-agent", userAgent(route.platform.system)},
            {"x-device-os", printableAscii(route.identity.platform)},
            {"x-ver-os", printableAscii(route.identity.osVersion)},
            {"x-device-model", printableAscii(route.identity.deviceModel)}};
}

}  // namespace

SubscriptionResult completedSubscriptionResult(SubscriptionResult result, const std::optional<QString>& jsonText,
                                               qsizetype& unstorable)
{
    // Before the templates are matched, which number the list: the next start would not find such a server. No link
    // needs so many parameters, and a part of them could turn it into another server.
    unstorable = result.servers.removeIf([](const ServerEntry& server) { return !serversCacheHolds(server); });
    SubscriptionResult merged = mergeSubscriptionJson(std::move(result), jsonText);
    for (const ServerEntry& server : std::as_const(merged.servers)) {
        if (const auto refusal = linkRefusal(server))  // It builds the link's outbound.
            merged.linkRefusals.insert(server.serverKey(), *refusal);
    }
    merged.serversCache = serversCacheText(merged.servers, merged.info);
    if (!merged.templates.isEmpty())
        merged.templatesCache = encodeTemplateCache(merged.templates);
    merged.index = ServerIndex::numbering(merged.servers);
    return merged;
}

Task<SubscriptionResult> completeSubscriptionResult(SubscriptionResult result, std::optional<QString> jsonText)
{
    qsizetype unstorable = 0;
    // Moved in, so that numbering the merged list does not copy it away from the one read, which the UI thread would
    // then free.
    SubscriptionResult merged =
        co_await runOnWorker([&unstorable, result = std::move(result), jsonText = std::move(jsonText)]() mutable {
            return completedSubscriptionResult(std::move(result), jsonText, unstorable);
        });
    if (unstorable > 0) {
        logLine(QString("sub: %1 servers left out, as their links hold more than %2 parameters")
                    .arg(unstorable)
                    .arg(json::kMaxMembers));
        if (merged.servers.isEmpty() && merged.notes.isEmpty())  // As for an answer with no link that the app reads.
            throw SubscriptionError(i18n::tr("В подписке нет серверов, с которыми умеет работать приложение"));
    }
    co_return merged;
}

namespace {

/// The requests for one link. It must outlive them.
class LinkDownload {
public:
    LinkDownload(SubscriptionRoute route, Url link) : route_(std::move(route)), link_(std::move(link)) {}

    Task<SubscriptionResult> fetchList()
    {
        try {
            co_return co_await getSubscription();
        } catch (const SubscriptionError& error) {
            if (!error.network() || route_.proxyPort)
                throw;
        }
        // The system's resolver may be what fails.
        route_.request.ensureCurrent();
        fixedAddress_ = co_await resolveOverHttps(route_.platform.network, link_.host);
        co_return co_await getSubscription();
    }

    Task<std::optional<QString>> fetchJson() const
    {
        if (!route_.proxyPort) {
            const auto text = co_await getSubscriptionJson(kJsonLimit);
            co_return text ? text : co_await getSubscriptionJson(kJsonLimit);
        }
        const Duration left = FetchCores::kDefaultLifetime - stopwatch_.elapsed() - kFetchCoreMargin;
        if (left >= 1s)
            co_return co_await getSubscriptionJson(left);
        logLine("sub: no time left for the json request");
        co_return std::nullopt;
    }

private:
    HttpClient makeClient() const
    {
        return {route_.platform.network, kConnectTimeout, {route_.proxyPort, fixedAddress_}};
    }

    HttpRequest requestFor(const Url& address) const
    {
        HttpRequest request{address, deviceHeaders(route_)};
        request.headers.insert(1, {"x-hwid", route_.identity.hwid});
        return request;
    }

    Task<SubscriptionResult> getSubscription() const
    try {
        route_.request.ensureCurrent();
        const HttpClient client = makeClient();
        const HttpResponse answer = co_await client.fetch(requestFor(link_), kListLimits);
        const auto header = [&](const char* name) { return answer.header(QString(name)); };
        // A list of 100,000 links takes seconds to decode and read.
        SubscriptionResult entries = co_await runOnWorker([answer] { return readSubscriptionBody(answer.text()); });
        co_return judgeSubscriptionAnswer(std::move(entries), header, answer.status);
    } catch (const SubscriptionError&) {
        throw;
    } catch (const Error& error) {
        const QString reason = shortNetworkError(error, link_);
        throw SubscriptionError(
            i18n::trArgs("Нет связи с сервером подписки {host}. Проверьте интернет и попробуйте ещё раз. ({error})",
                         {{"host", link_.host}, {"error", reason}}),
            SubscriptionError::Cause::network, reason);
    }

    Task<std::optional<QString>> getSubscriptionJson(Duration limit) const
    {
        route_.request.ensureCurrent();
        try {
            const HttpClient client = makeClient();
            const HttpResponse answer =
                co_await withTimeLimit(client.fetch(requestFor(jsonAddressOf(link_)), HttpLimits::each(limit)), limit);
            if (answer.status == 200)
                co_return answer.text();
            logLine(QString("sub: json request returned %1").arg(answer.status));
        } catch (const Error& error) {
            logLine("sub: json request failed: " + shortNetworkError(error, link_));
        }
        co_return std::nullopt;
    }

    SubscriptionRoute route_;
    Url link_;
    std::optional<IpAddress> fixedAddress_;
    Stopwatch stopwatch_;
};

Task<GrantAnswer> postGrant(SubscriptionRoute route, QString grant)
try {
    route.request.ensureCurrent();
    HttpRequest request{cabinetApiRoot().resolved(u"app/servers").value(), deviceHeaders(route), "POST"};
    request.setJsonBody({{"grant", grant}});
    const HttpClient client(route.platform.network, kConnectTimeout, {route.proxyPort});
    const HttpResponse answer = co_await client.fetch(request, kGrantLimits);
    co_return GrantAnswer{answer.status, answer.text()};
} catch (const Error& error) {
    // The user sees only the kind of the failure; its text is for the log.
    throw SubscriptionError(
        i18n::trArgs("Нет связи с сервером KivoVPN. Проверьте интернет и попробуйте ещё раз. ({error})",
                     {{"error", errorType(error)}}),
        SubscriptionError::Cause::network, errorText(error));
}

}  // namespace

Task<SubscriptionResult> fetchSubscriptionLink(SubscriptionRoute route, QString link)
{
    LinkDownload download(route, checkSubscriptionLink(link));
    SubscriptionResult result = co_await download.fetchList();
    if (result.servers.isEmpty())
        co_return result;
    std::optional<QString> jsonText = co_await download.fetchJson();
    co_return co_await completeSubscriptionResult(std::move(result), std::move(jsonText));
}

Task<SubscriptionResult> fetchGrantServers(SubscriptionRoute route, QString grant, QString deviceKey)
{
    const GrantAnswer answer = co_await postGrant(route, grant);
    // Its list grows as a link's does.
    auto [result, jsonText] = co_await runOnWorker([&] { return readGrantAnswer(answer, deviceKey); });
    co_return co_await completeSubscriptionResult(std::move(result), std::move(jsonText));
}

}  // namespace kivo
