#pragma once

#include "app/model/subscription_result.h"
#include "app/servers/fetch_cores.h"

namespace kivo {

/// Gets the server list behind a link or a grant, by whatever route works. It applies nothing.
class SubscriptionDownloader {
public:
    SubscriptionDownloader(Context context, FetchCores& fetchCores) : context_(context), fetchCores_(fetchCores) {}

    /// Directly or, when no answer arrives that way, through up to five bypass servers. Fails with SubscriptionError:
    /// that of the direct attempt, unless a bypass brings back a refusal.
    Task<SubscriptionResult> fetchWithBypass(QString link);

private:
    Task<SubscriptionResult> fetchServerList(QString link, std::optional<quint16> proxyPort);
    Task<std::optional<SubscriptionResult>> fetchThroughBypassServers(QString link);

    Context context_;
    FetchCores& fetchCores_;
};

}  // namespace kivo
