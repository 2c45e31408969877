#pragma once

#include "app/model/subscription_result.h"
#include "app/servers/fetch_cores.h"

namespace kivo {

/// Gets the server list behind a link or a grant, by whatever route works. It applies nothing.
class SubscriptionDownloader {
public:
    SubscriptionDownloader(Context context, FetchCores& fetchCores) : context_(context), fetchCores_(fetchCores) {}

    /// Directly or, when no answer arrives that way, through up to five bypass servers. Fails with SubscriptionError:
    /// that of the direct attempt, unless a bypass brings back a refusal. Once the request is superseded it makes no
    /// further request and unwinds with `Abandoned`.
    Task<SubscriptionResult> fetchWithBypass(QString link, Generation::Ticket request);

private:
    Task<SubscriptionResult> fetchServerList(QString link, std::optional<quint16> proxyPort,
                                             Generation::Ticket request);
    Task<std::optional<SubscriptionResult>> fetchThroughBypassServers(QString link, Generation::Ticket request);

    Context context_;
    FetchCores& fetchCores_;
};

}  // namespace kivo
