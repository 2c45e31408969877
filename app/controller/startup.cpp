#include "app/controller/startup.h"

#include "app/base/log.h"

#include <QScopeGuard>

namespace kivo {
namespace {

/// Whether an update has asked, moments ago, for the VPN to be resumed. The mark counts once.
bool consumeResumeMark(Settings& settings)
{
    const auto mark = std::exchange(settings.resumeAt, std::nullopt);
    if (!mark)
        return false;
    settings.save();
    const bool fresh = *mark <= now() && now() - *mark < 10min;
    logLine(fresh ? "update: resuming the VPN" : "update: resume mark too old");
    return fresh;
}

/// The cached list has to do: it is measured, and the download is tried again from time to time.
Task<> makeDoWithCachedServers(Servers& servers)
{
    servers.subscription.setSubscriptionRefreshPeriod(5min);
    if (!servers.latency.lastPingAll() && !servers.latency.isPingingAll())
        co_await servers.latency.pingAll();
}

Task<> prepareServers(Servers& servers, bool connectWaits, bool held)
{
    const bool cached = !servers.catalog.servers().isEmpty();
    auto refresh = servers.subscription.refreshSubscription({.background = cached, .held = held});
    if (connectWaits && cached)
        co_await failureOf(withTimeLimit(std::move(refresh), 8s));
    else
        co_await refresh;

    if (!servers.subscription.lastSubscriptionRefresh() && !servers.catalog.servers().isEmpty())
        co_await makeDoWithCachedServers(servers);
}

}  // namespace

Task<> loadSettings(AppController& app)
{
    co_await app.settings.load();
    app.usage.pruneDailyUsage();
    co_await app.servers.subscription.restore();
    // The refresh below counts as running from here on, so that showing the window meanwhile downloads nothing.
    const bool held = app.servers.subscription.holdRefresh();
    const auto release = qScopeGuard([&app] { app.servers.subscription.releaseHeldRefresh(); });

    // Without a subscription no connect follows that could take over the service's tunnel and block.
    const bool vpnWasOn = app.settings.vpnOn && app.settings.subscriptionUrl;
    if (const auto failure = co_await failureOf(app.coreRunner.recoverAfterPreviousRun(vpnWasOn)))
        app.state.setStatusMessage(failure->text());
    app.state.markSettingsLoaded();
    app.state.notify();

    const bool connectWanted = consumeResumeMark(app.settings) || app.settings.vpnOn;
    if (!app.settings.subscriptionUrl)
        co_return;
    if (connectWanted)
        app.connection.beginPendingStart();
    co_await prepareServers(app.servers, connectWanted, held);
    if (connectWanted)
        co_await app.connection.finishPendingStart();
}

Task<> shutDown(AppController& app)
{
    co_await app.connection.disconnect();
    // A refresh token works once: quitting between its use and the cabinet's answer would sign the user out.
    co_await failureOf(withTimeLimit(app.cabinetCalls.beginCabinetCall(), 3s));
    co_await failureOf(withTimeLimit(app.settings.saveSettings(), 3s));
    app.coreRunner.killBypassCores();
}

}  // namespace kivo
