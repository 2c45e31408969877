/*
 * Checks a live connection at intervals and turns the findings into signals. A tick notes a
 * possible sleep; the check that follows looks for network changes and a dead core, and at a
 * slower pace asks for the exit through the tunnel, where an answer or silence decides what is
 * reported. `watch_` holds the state of one connection. Awaits on other components pass through a
 * ticket of `generation_`, which `start` and `stop` advance so that an older check cannot act on
 * newer state.
 */
#include "app/engine/link_watchdog.h"

#include "app/base/log.h"

namespace kivo {
namespace {

struct Pace {
    Duration tick;
    int ticksPerExitCheck;
};

// The exit is checked every 30 s while the window is shown (6 × 5 s) and every 60 s while it is
// hidden (2 × 30 s or 1 × 60 s).
constexpr Pace kShown{5s, 6};
constexpr Pace kHidden{30s, 2};
constexpr Pace kHiddenOnBattery{60s, 1};

constexpr int kMissedTicksOfASleep = 4;
constexpr int kExitFailuresOfALoss = 2;
constexpr Duration kCoreCheckLimit = 20s;
constexpr Duration kPresenceLimit = 10s;
constexpr Duration kResetSpacing = 20s;
constexpr Duration kBypassCheckPeriod = 300s;

Pace paceOf(const AppState& state)
{
    return state.windowShown() ? kShown : state.batterySaver() ? kHiddenOnBattery : kHidden;
}

}  // namespace

LinkWatchdog::LinkWatchdog(Context context, CoreRunner& runner, Usage& usage, BypassCheck& bypassCheck)
    : context_(context), runner_(runner), usage_(usage), bypassCheck_(bypassCheck)
{
    connect(&context.state, &AppState::windowShownChanged, this, &LinkWatchdog::restartMonitorTimer);
    connect(&context.state, &AppState::batterySaverChanged, this, &LinkWatchdog::restartMonitorTimer);
}

void LinkWatchdog::start(bool onFallback)
{
    generation_.advance();
    watch_ = Watch{.onFallback = onFallback};
    restartMonitorTimer();
}

void LinkWatchdog::stop()
{
    generation_.advance();
    watch_.reset();
    timer_.stop();
}

void LinkWatchdog::restartMonitorTimer()
{
    // The window and battery signals also come without a connection, when there is nothing to
    // time.
    if (watch_)
        timer_.startPeriodic(paceOf(context_.state).tick, [this] { spawn(watchLinkTick()); });
}

Task<> LinkWatchdog::watchLinkTick()
{
    const Duration gap = now() - std::exchange(watch_->lastTick, now());
    // Ticks that come too late mean that the computer slept: over 20 s apart at the shown pace,
    // over 120 s at the hidden one. The flag stays set until a check takes it, even if this tick
    // starts none.
    watch_->woke |= gap > kMissedTicksOfASleep * paceOf(context_.state).tick;
    // One check at a time, as they share the counters. The time of the tick is updated before
    // this, so a slow check does not look like a sleep.
    if (std::exchange(watch_->checking, true))
        co_return;

    const Ticket ticket = generation_.current();
    // An exception becomes a value here; otherwise `checking` would stay set and no later tick
    // would check again.
    co_await ticket.step(failureOf(checkLink(ticket)));
    watch_->checking = false;
}

Task<> LinkWatchdog::checkLink(Ticket ticket)
{
    const Events events = co_await collectEvents(ticket);
    // A timeout or an error gives none, which is not true either, so it counts as a dead core.
    if (co_await ticket.step(orNone(withTimeLimit(runner_.isCoreAlive(), kCoreCheckLimit))) != true) {
        logLine("vpn: the core is gone");
        co_return emit linkLost();
    }
    if (events.networkChanged && watch_->onFallback) {
        logLine("vpn: network changed, trying the chosen server again");
        co_return emit linkLost();
    }
    if (!context_.state.windowShown())
        co_await ticket.step(usage_.refreshUsage());  // Otherwise the speed sampler does it.
    // An alert goes straight to the exit check and leaves the count alone. Without one, ticks 1 to
    // 5 at the shown pace end here and the sixth goes on.
    if (!events.alert() && ++watch_->ticks % paceOf(context_.state).ticksPerExitCheck != 0)
        co_return;

    if (const auto exit = co_await ticket.step(orNone(fetchExitInfo(context_.platform.network, runner_.probePort()))))
        onExitAnswered(*exit, events);
    else
        co_await onExitSilent(ticket, events);
}

Task<LinkWatchdog::Events> LinkWatchdog::collectEvents(Ticket ticket)
{
    const auto signature = co_await ticket.step(networkSignature(context_.platform.network));
    Events events{.woke = std::exchange(watch_->woke, false)};
    if (signature) {
        // The first signature is compared with itself and so reports no change. After a failed
        // read the old one stays, and a change is found at the next success.
        const NetworkSignature before = std::exchange(watch_->signature, signature).value_or(*signature);
        events.networkChanged = before != *signature;
        events.addressLost = isSignificantNetworkChange(before, *signature);
    }
    if (events.alert())
        logLine(QString("vpn: %1, checking the link").arg(events.woke ? "woke up" : "network changed"));
    co_return events;
}

void LinkWatchdog::onExitAnswered(const ExitInfo& exit, Events events)
{
    watch_->exitFailures = 0;
    // Returns before the bypass check and `exitSeen`, which wait for a later answer. Within 20 s
    // of a reset, another lost address takes the usual path instead.
    if (events.addressLost && (!lastConnectionReset_ || now() - *lastConnectionReset_ > kResetSpacing)) {
        lastConnectionReset_ = now();
        logLine("vpn: network changed, resetting connections");
        return emit connectionsStale();
    }
    if (events.alert() || now() - watch_->lastBypassCheck > kBypassCheckPeriod) {
        watch_->lastBypassCheck = now();
        bypassCheck_.checkBypass(exit.ip);
    }
    emit exitSeen(exit);
}

Task<> LinkWatchdog::onExitSilent(Ticket ticket, Events events)
{
    // With nobody watching, a tunnel without a network under it is left alone: it may well work when that is back.
    if (!context_.state.windowShown() &&
        co_await ticket.step(orNone(withTimeLimit(hasNetwork(context_.platform), kPresenceLimit))) == false) {
        // Only a definite no gets here; a presence check that times out counts as a failure below.
        watch_->exitFailures = 0;
    } else if (++watch_->exitFailures >= kExitFailuresOfALoss || events.alert()) {
        // Two silent checks in a row make a loss, or a single one right after a sleep or a network
        // change.
        logLine("vpn: no answer through the tunnel");
        emit linkLost();
    }
}

}  // namespace kivo
