#include "app/servers/latency.h"

namespace kivo {
namespace {

constexpr Duration kStagger = 45ms;
/// A quicker measurement would only make the list flicker.
constexpr Duration kShownAtLeast = 350ms;
constexpr Duration kPauseBeforeLastTry = 1500ms;

/// So slow, in itself or against the last result, that it may be a hiccup.
bool deservesSecondTry(int ping, std::optional<int> previous)
{
    return ping > 300 || (previous && ping > *previous * 1.8 + 40);
}

}  // namespace

Latency::Latency(AppState& state, ServerCatalog& catalog, ServerHealth& health, const ServerOrder& order,
                 Pinger& pinger, ServerCheck& check)
    : state_(state), catalog_(catalog), health_(health), order_(order), pinger_(pinger), check_(check)
{
    QObject::connect(&order, &ServerOrder::serverUnhidden, this,
                     [this](const ServerEntry& server) { spawn(pingThenCheck({server.serverKey()})); });
}

Task<> Latency::pingAll()
{
    const auto pass = passes_.current();
    ++fullPingsRunning_;
    state_.notify();
    const auto failure = co_await failureOf(pingStaggered(keysAt(order_.shownPositions())));

    --fullPingsRunning_;
    lastPingAll_ = now();
    if (!pass.superseded())
        check_.startServerCheck();
    state_.notifyNow();
    if (failure)
        failure->rethrow();
}

Task<> Latency::pingNew(QHash<QString, qsizetype> knownKeys)
{
    QStringList serverKeys;
    for (const qsizetype position : order_.visiblePositions()) {
        if (const QString& key = catalog_.serverKeyAt(position); !knownKeys.contains(key))
            serverKeys.append(key);
    }
    // The keys of a list that has been replaced, which this may be the last to hold.
    releaseAside(std::move(knownKeys));
    if (!serverKeys.isEmpty())
        co_await pingThenCheck(std::move(serverKeys));
}

void Latency::measureOneServer(const ServerEntry& server)
{
    if (!health_.isBeingPinged(server))
        spawn(pingThenCheck({server.serverKey()}));
}

QStringList Latency::keysAt(const QList<qsizetype>& positions) const
{
    QStringList serverKeys;
    serverKeys.reserve(positions.size());
    for (const qsizetype position : positions)
        serverKeys.append(catalog_.serverKeyAt(position));
    return serverKeys;
}

Task<> Latency::pingThenCheck(QStringList serverKeys)
{
    const auto pass = passes_.current();
    co_await pingStaggered(std::move(serverKeys));
    if (!pass.superseded())
        check_.startServerCheck();
}

/// Each ping begins when its turn comes, not all at once: a long list would hold the UI thread. A pass of a long list
/// can outlast the list itself, so it holds only keys: copies of the entries would all be freed at its end, at once.
Task<> Latency::pingStaggered(QStringList serverKeys)
{
    const auto pass = passes_.current();
    std::vector<Task<>> pings;
    for (const QString& serverKey : std::as_const(serverKeys)) {
        if (!pings.empty())
            co_await delay(kStagger);
        // Another list may have the same server keys.
        if (pass.superseded())
            break;
        pings.push_back(pingServer(serverKey));
    }
    co_await whenAll(std::move(pings));
}

/// The list may be replaced during any wait: a server that has left it is not measured, and leaves no mark.
Task<> Latency::pingServer(QString serverKey)
{
    const auto server = catalog_.find(serverKey);
    if (!server)
        co_return;

    health_.setMeasuring(*server, true);
    const auto unmark = qScopeGuard([&] { health_.setMeasuring(*server, false); });
    auto shownLongEnough = delay(kShownAtLeast);
    const auto ping = co_await measureServer(*server);
    co_await shownLongEnough;

    if (const auto listed = catalog_.find(serverKey)) {
        catalog_.setPing(serverKey, ping);
        health_.recordPing(*listed, ping);
    }
}

Task<std::optional<int>> Latency::measureServer(ServerEntry server)
{
    if (const auto ping = co_await pinger_.measure(server, Pinger::kShortLimit)) {
        if (!deservesSecondTry(*ping, server.ping))
            co_return ping;
        const auto second = co_await pinger_.measure(server, Pinger::kShortLimit);
        co_return std::min(*ping, second.value_or(*ping));
    }
    if (const auto ping = co_await pinger_.measure(server, Pinger::kLongLimit))
        co_return ping;
    co_await delay(kPauseBeforeLastTry);
    co_return co_await pinger_.measure(server, Pinger::kLongLimit);
}

}  // namespace kivo
