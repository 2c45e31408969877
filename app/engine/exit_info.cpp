/*
 * Asks trace and echo services which address traffic comes from, through a core's probe port or
 * over the system's own route. For the tunnel, `askForExit` makes one request, and `checkExit`
 * races up to three of them over one client. For the computer itself, `askForAddress` accepts IPv4
 * alone, from a single source or from the first of several to answer.
 */
#include "app/engine/exit_info.h"

#include "app/base/race.h"
#include "app/core/i18n.h"
#include "app/net/http_client.h"
#include "common/operator_profile.h"

namespace kivo {
namespace {

constexpr Duration kTunnelLimit = 8s;
constexpr Duration kDirectLimit = 4s;
constexpr int kExitAttempts = 3;
constexpr Duration kAttemptStagger = 1500ms;
constexpr Duration kPauseAfterFailure = 400ms;

using SharedClient = std::shared_ptr<HttpClient>;

Url traceUrl(const QString& host)
{
    return Url::of("https://" + host + "/cdn-cgi/trace");
}

SharedClient tunnelClient(Network& network, std::optional<quint16> probePort)
{
    if (!probePort)
        throw VpnError(i18n::tr("VPN не подключён"));
    // Shared, because overlapping attempts use the client at the same time and each keeps it alive
    // for as long as it runs.
    return std::make_shared<HttpClient>(network, kTunnelLimit, HttpRoute{.proxyPort = probePort});
}

Task<ExitInfo> askForExit(SharedClient client)
{
    const HttpResponse answer =
        co_await client->fetch({traceUrl(operator_profile::kTraceHost)}, HttpLimits::each(kTunnelLimit));
    if (auto exit = parseTrace(answer.text()))
        co_return std::move(*exit);
    throw VpnError(i18n::tr("Не удалось определить IP"));
}

// A failure is held back for 400 ms and loses its cause, which `checkExit` replaces with
// `ServerSilentError` anyway.
Task<ExitInfo> askOrPause(SharedClient client)
{
    if (auto exit = co_await orNone(askForExit(client)))
        co_return std::move(*exit);
    co_await delay(kPauseAfterFailure);
    throw Error("no answer");
}

Task<ExitInfo> askRepeatedly(SharedClient client, int attempts)
{
    if (attempts == 1)
        return askForExit(client);
    // Each level races its own request against the remaining ones, 3, then 2, then 1; the last has
    // no rival and reports its failure without the pause.
    return raceRoutes(askOrPause(client), kAttemptStagger, [=] { return askRepeatedly(client, attempts - 1); });
}

/// The source gives a trace answer, or nothing but the address.
Task<std::optional<IpAddress>> askForAddress(const HttpClient& client, Url source)
{
    const HttpResponse answer = co_await client.fetch({source}, HttpLimits::each(kDirectLimit));
    const auto trace = parseTrace(answer.text());
    // A bare address has no "key=value" line, so `parseTrace` gives none and the whole text is
    // read as the address.
    const auto address = IpAddress::parse(trace ? trace->ip : answer.text().trimmed());
    co_return answer.status == 200 && address && address->isV4() ? address : std::nullopt;
}

}  // namespace

std::optional<ExitInfo> parseTrace(const QString& text)
{
    QMap<QString, QString> values;
    for (const QString& line : text.split(u'\n')) {
        // Splits at the first `=`, so a value may contain more of them; lines without a key are
        // skipped.
        if (const qsizetype mark = line.indexOf(u'='); mark > 0)
            values.insert(line.first(mark), line.sliced(mark + 1).trimmed());
    }
    if (values.value("ip").isEmpty())
        return std::nullopt;
    const QString country = values.value("loc", "XX");
    // A missing `loc` is read as XX, and XX means that the country is unknown.
    return ExitInfo{values.value("ip"), country == u"XX" ? std::nullopt : std::optional(country)};
}

Task<ExitInfo> fetchExitInfo(Network& network, std::optional<quint16> probePort)
{
    co_return co_await askForExit(tunnelClient(network, probePort));
}

Task<ExitInfo> checkExit(Network& network, std::optional<quint16> probePort)
{
    const SharedClient client = tunnelClient(network, probePort);
    auto exit = co_await orNone(askRepeatedly(client, kExitAttempts));
    client->close();
    if (!exit)
        throw ServerSilentError(i18n::tr("Сервер не отвечает. Попробуйте другую локацию."));
    co_return std::move(*exit);
}

Task<std::optional<IpAddress>> fetchSystemExitAddress(Network& network)
{
    const HttpClient client(network, kDirectLimit);
    const Url source = traceUrl(operator_profile::kTraceAddresses[0]);
    co_return co_await orNone(askForAddress(client, source));
}

Task<std::optional<IpAddress>> fetchDirectAddress(Network& network)
{
    QList<Url> sources;
    for (const char* address : operator_profile::kTraceAddresses)
        sources.append(traceUrl(address));
    sources.append(traceUrl(operator_profile::kTraceHost));
    for (const char* url : operator_profile::kEchoUrls)
        sources.append(Url::of(url));

    // The requests borrow the client by reference, so it has to live until the wait below has
    // ended.
    const HttpClient client(network, kDirectLimit);
    std::vector<Task<std::optional<IpAddress>>> answers;
    for (const Url& source : sources)
        answers.push_back(askForAddress(client, source));
    co_return co_await orNone(withTimeLimit(firstNonNull(std::move(answers)), kDirectLimit));
}

}  // namespace kivo
