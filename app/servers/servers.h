#pragma once

#include "app/servers/subscription.h"

namespace kivo {

/// The objects of this layer, wired to each other. Each may use those above it.
struct Servers {
    Servers(Context context, HelperCores& cores, ServerList fallbackServers = builtInFallbackServers())
        : catalog(context.settings),
          health(context.state, catalog),
          order(context, catalog, health),
          choice(context, catalog, health, order),
          pinger(context.platform),
          check(context, cores, catalog, health, order),
          latency(context.state, catalog, health, order, pinger, check),
          fetchCores(context.platform.network, cores, catalog, health, choice, std::move(fallbackServers)),
          downloader(context, fetchCores),
          subscription(context, catalog, health, check, latency, downloader)
    {}

    /// At the user's wish: downloads the list and measures it, with every address looked up anew.
    void refreshServersInBackground()
    {
        pinger.clearLookupCache();
        spawn(subscription.refreshSubscription(), "ui: refresh failed: ");
    }

    ServerCatalog catalog;
    ServerHealth health;
    ServerOrder order;
    ServerChoice choice;
    Pinger pinger;
    ServerCheck check;
    Latency latency;
    FetchCores fetchCores;
    SubscriptionDownloader downloader;
    Subscription subscription;
};

}  // namespace kivo
