#include "app/servers/subscription_downloader.h"

#include "app/base/log.h"
#include "app/model/errors.h"
#include "app/servers/access_grant.h"
#include "app/servers/subscription_requests.h"

namespace kivo {
namespace {

constexpr qsizetype kMaxBypassServers = 5;

/// The server's own verdict on this device, which no other route would change.
bool isRefusal(const Failure& failure)
{
    return failure.is<AccessRevokedError>() || failure.is<UnknownGrantError>() || failure.is<DeviceLimitError>();
}

}  // namespace

Task<SubscriptionResult> SubscriptionDownloader::fetchWithBypass(QString link, Generation::Ticket request)
{
    Failure direct;
    try {
        co_return co_await fetchServerList(link, std::nullopt, request);
    } catch (const SubscriptionError& error) {
        if (!error.network())
            throw;
        direct.error = std::current_exception();
    }
    auto result = co_await fetchThroughBypassServers(link, request);
    if (!result)
        direct.rethrow();
    co_return std::move(*result);
}

Task<SubscriptionResult> SubscriptionDownloader::fetchServerList(QString link, std::optional<quint16> proxyPort,
                                                                 Generation::Ticket request)
{
    const SubscriptionRoute route{context_.platform, context_.desktop.deviceIdentity(), proxyPort, request};
    if (link.startsWith(kGrantPrefix))
        return fetchGrantServers(route, link.sliced(kGrantPrefix.size()), ensureDeviceKey(context_.settings));
    return fetchSubscriptionLink(route, link);
}

Task<std::optional<SubscriptionResult>> SubscriptionDownloader::fetchThroughBypassServers(QString link,
                                                                                          Generation::Ticket request)
{
    int number = 0;
    for (const ServerEntry& server : fetchCores_.bypassCandidates().mid(0, kMaxBypassServers)) {
        ++number;
        request.ensureCurrent();
        try {
            SubscriptionResult result = co_await fetchCores_.runThroughBypassCore(
                server, [&](quint16 port) { return fetchServerList(link, port, request); });
            logLine(QString("sub: received through bypass server #%1").arg(number));
            co_return std::move(result);
        } catch (const std::exception& error) {
            if (isRefusal({std::current_exception()}))
                throw;
            logLine(QString("sub: bypass server #%1 failed: %2").arg(number).arg(subscriptionFailureReason(error)));
        }
    }
    co_return std::nullopt;
}

}  // namespace kivo
