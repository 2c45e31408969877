/*
 * Runs the VPN connection as a state machine, from a request through prechecks and dialing to a
 * working tunnel, its replacement and its end. Phases change through `enter`, which advances the
 * generation, so work that waits on an older ticket is abandoned. `runConnect` and `runReconnect`
 * both finish in `becomeConnected` or `giveUp`. `tunnel_` is set on success and kept until the
 * phase is disconnected again, so during a reconnect it still describes the previous tunnel.
 * Changes made while a tunnel is coming up are noted and applied by `reviewAfterConnect`.
 */
#include "app/engine/connection.h"

#include "app/base/log.h"
#include "app/corecfg/connection_description.h"
#include "app/engine/foreign_vpn.h"

#include <algorithm>
#include <cassert>

namespace kivo {
namespace {

using enum Connection::Phase;

// Read only by the assert in `enter`, so a build without asserts does not use it. A new way
// between phases has to be added here.
[[maybe_unused]] constexpr std::pair<Connection::Phase, Connection::Phase> kTransitions[] = {
    {disconnected, checking},       // A connect: is there a way to run TUN, and no other VPN?
    {checking, disconnected},       // No, or the user has cancelled.
    {checking, connecting},         // Yes.
    {connecting, connected},        // Traffic leaves through a server.
    {connecting, disconnected},     // The dialer has given up, and stopped the core.
    {connected, reconnecting},      // The watchdog, another server, or a setting that needs a new tunnel.
    {reconnecting, connected},      // As from `connecting`.
    {reconnecting, disconnected},   // Likewise; never while the kill switch is on.
    {connecting, disconnecting},    // A disconnect.
    {connected, disconnecting},     // Likewise.
    {reconnecting, disconnecting},  // Likewise.
    {disconnecting, disconnected},  // No core, block or proxy is left.
};

constexpr Duration kServiceWait = 45s;
constexpr Duration kServicePollPeriod = 500ms;
constexpr Duration kSubscriptionWait = 8s;
constexpr Duration kSubscriptionPollPeriod = 50ms;

// Returns when the condition ends or the time is up without saying which, so the caller has to
// test again. If the condition is false at the start, there is no delay at all. A limit of 8 s
// with a period of 50 ms means at most about 160 looks.
Task<> waitWhile(Generation::Ticket ticket, std::function<bool()> waiting, Duration limit, Duration period)
{
    for (const Stopwatch waited; waiting() && waited.elapsed() < limit;)
        co_await ticket.step(delay(period));
}

}  // namespace

// Only the programs bound to servers are compared without regard to order. The other lists have to
// agree in order too, so moving a user rule counts as a change.
bool sameChoices(const SplitChoices& choices, const Preferences& stored)
{
    return choices.appsMode == stored.appsMode && choices.excludedApps == stored.excludedApps &&
           choices.userRules == stored.userRules && std::ranges::is_permutation(choices.appServers, stored.appServers);
}

Connection::Connection(Context context, CoreRunner& runner, Servers& servers, Usage& usage)
    : context_(context),
      runner_(runner),
      servers_(servers),
      usage_(usage),
      dialer_(context, runner, servers),
      bypassCheck_(context, runner),
      watchdog_(context, runner, usage, bypassCheck_),
      dropListener_(context)
{
    servers.choice.attach(*this);
    QObject::connect(&watchdog_, &LinkWatchdog::linkLost, [this] { reconnect(); });
    // Replacing stale connections keeps `connectedAt_`, while a lost link starts that time anew.
    QObject::connect(&watchdog_, &LinkWatchdog::connectionsStale, [this] { reconnect({.keepSince = true}); });
    QObject::connect(&watchdog_, &LinkWatchdog::exitSeen, [this](const ExitInfo& exit) { updateExit(exit); });
    QObject::connect(&dropListener_, &DropListener::attemptDue, [this] { spawn(connect({.automatic = true})); });
}

/// The only place where the phase changes. The caller notifies, once the rest of the state fits.
Connection::Ticket Connection::enter(Phase next)
{
    assert(std::ranges::count(kTransitions, std::pair(phase_, next)) == 1);
    phase_ = next;
    // Both belong to the tunnel of the phase that ends. `becomeConnected` starts them again, and
    // so has to call `enter` first.
    watchdog_.stop();
    bypassCheck_.reset();
    if (next == disconnected) {
        tunnel_.reset();
        connectedAt_.reset();
        reconnectPending_ = false;
    }
    // From here on, steps taken with an earlier ticket are abandoned, and only the work of the new
    // phase goes on.
    return generation_.advance();
}

VpnStatus Connection::status() const
{
    switch (phase_) {
    case disconnected:
    // Nothing is being set up during the checks, and a refusal leads straight back to
    // disconnected.
    case checking:
        return VpnStatus::disconnected;
    case connecting:
    case Phase::reconnecting:
        return VpnStatus::connecting;
    case connected:
        return VpnStatus::connected;
    case disconnecting:
        return VpnStatus::disconnecting;
    }
    Q_UNREACHABLE();
}

VpnStatus Connection::effectiveStatus() const
{
    // A start that is still pending counts as connecting even during the checks, so
    // `toggleConnection` then cancels it instead of asking for another connect.
    return startPending_ && status() == VpnStatus::disconnected ? VpnStatus::connecting : status();
}

std::optional<ServerEntry> Connection::currentServer() const
{
    return tunnel_ ? std::optional(tunnel_->server) : std::nullopt;
}

std::optional<ServerEntry> Connection::fallbackOrigin() const
{
    return tunnel_ ? tunnel_->fallbackOrigin : std::nullopt;
}

std::optional<ExitInfo> Connection::exitInfo() const
{
    // During a reconnect the stored exit is that of the previous tunnel, so none is given.
    return tunnel_ && !reconnecting() ? std::optional(tunnel_->exit) : std::nullopt;
}

Task<> Connection::toggleConnection()
{
    dropListener_.resetRetries();
    if (phase_ == disconnecting)
        co_return;
    const bool on = effectiveStatus() == VpnStatus::disconnected;
    setVpnOn(on);
    auto change = on ? connect() : disconnect();
    co_await change;
}

// Connecting

Task<> Connection::connect(ConnectOptions options)
{
    try {
        co_await runConnect(options);
    } catch (const Abandoned&) {
        co_return;  // A newer request has taken over.
    }
}

Task<> Connection::runConnect(ConnectOptions options)
{
    if (status() != VpnStatus::disconnected)
        co_return;
    const auto server = servers_.choice.isAutoChoice() ? servers_.choice.autoPick() : servers_.choice.selectedServer();
    if (!server)
        co_return refuse(i18n::tr("Нет доступных серверов"));
    // A connect by the user is refused at once for want of rights. An automatic one goes on, and
    // `passPrechecks` gives the service time to come up.
    if (lacksTunRights() && !options.automatic)
        co_return refuse(std::nullopt);
    logLine("vpn: connect requested");
    // The phase is tested before `enter` is called: a second request during the checks would
    // otherwise supersede the first, by a transition that the table does not have.
    if (phase_ == checking || !co_await passPrechecks(enter(checking)))
        co_return;

    const Ticket ticket = enter(connecting);
    // `status` itself says connecting from here on, so the pending start is over.
    // `finishPendingStart` sees the cleared flag and leaves the core alone.
    startPending_ = serviceNeeded_ = false;
    context_.state.setStatusMessage(std::nullopt);
    context_.state.notify();
    if (options.automatic)
        co_await waitForSubscription(ticket);

    const Stopwatch stopwatch;
    try {
        const WorkingTunnel tunnel = co_await dialer_.dial(ticket, options.automatic, *server);
        becomeConnected(tunnel, QString("connected in %1 ms").arg(stopwatch.elapsed().count()), false);
    } catch (const GaveUp& failure) {
        // Counted here and not in `giveUp`, so a reconnect that fails does not add to it.
        ++failureRevision_;
        giveUp(failure, options.automatic);
    }
}

Task<bool> Connection::passPrechecks(Ticket ticket)
{
    // Right after the computer has started, the service may not be up yet.
    co_await waitWhile(ticket, [this] { return lacksTunRights(); }, kServiceWait, kServicePollPeriod);
    std::optional<QString> foreignVpn;
    // Another VPN is looked for only in TUN mode and with the rights to run it; without them the
    // connect is refused anyway.
    if (context_.settings.mode == VpnMode::tun && runner_.canRunTun())
        foreignVpn = co_await ticket.step(checkForeignVpn(context_.platform));
    if (!foreignVpn && !lacksTunRights())
        co_return true;

    // The phase has to change before `refuse`, which clears up after the last run only when
    // disconnected. Without a foreign VPN the reason is empty, which `refuse` takes as a missing
    // service.
    enter(disconnected);
    refuse(foreignVpn);
    co_return false;
}

/// The first download brings the templates, without which the wrong server might be picked.
Task<> Connection::waitForSubscription(Ticket ticket)
{
    const auto downloading = [this] { return servers_.subscription.subscriptionBusy(); };
    // When there are templates already, or once the wait has run out, the connect goes on with
    // what it has.
    if (servers_.catalog.templates().isEmpty() && downloading()) {
        logLine("vpn: waiting for the subscription before connecting");
        co_await waitWhile(ticket, downloading, kSubscriptionWait, kSubscriptionPollPeriod);
    }
}

bool Connection::lacksTunRights() const
{
    return context_.settings.mode == VpnMode::tun && !runner_.canRunTun();
}

/// A connect ends before it has begun. Without a reason it is for want of the service, which has a prompt of its own.
void Connection::refuse(std::optional<QString> reason)
{
    serviceNeeded_ = !reason;
    // Adds one when there is a reason and nothing when only the service is missing.
    failureRevision_ += reason.has_value();
    context_.state.setStatusMessage(std::move(reason));
    dropWhatTheLastRunLeft();
    context_.state.notify();
}

/// The service keeps the tunnel and the block of a crashed run only for a connect to take over.
void Connection::dropWhatTheLastRunLeft()
{
    // A second connect can be refused while the first is still in its checks, and then nothing may
    // be stopped.
    if (phase_ == disconnected)
        spawn(failureOf(runner_.stopCore()));
}

// Has to be followed by `finishPendingStart`, or the effective status would stay at connecting
// until a connect or disconnect clears the flag.
void Connection::beginPendingStart()
{
    startPending_ = true;
    context_.state.notify();
}

Task<> Connection::finishPendingStart()
{
    if (startPending_ && !servers_.catalog.servers().isEmpty())
        co_await connect({.automatic = true});
    // `connect` clears the flag once it really begins, and `disconnect` when the user cancels. If
    // it is still set, there was no server or the connect was refused, so the pending start ends
    // here.
    if (std::exchange(startPending_, false)) {
        dropWhatTheLastRunLeft();
        context_.state.notify();
    }
}

// Reconnecting

void Connection::reconnect(ReconnectOptions options)
{
    // Other phases have no working tunnel to replace, so the request is dropped there;
    // `reconnectToApply` is the call that remembers it.
    if (phase_ == connected)
        spawn(runReconnect(std::move(options)));
}

// While a tunnel is coming up, the change is only noted, and `reviewAfterConnect` deals with it.
// When connected, the tunnel is replaced at once. The result is true in both cases, and false when
// there is no connection that the change could affect. It counts on `spawn` running `runReconnect`
// as far as its change of phase.
bool Connection::reconnectToApply(ReconnectOptions options)
{
    if (status() == VpnStatus::connecting)
        setReconnectPending();
    reconnect(std::move(options));
    return status() == VpnStatus::connecting;
}

Task<> Connection::runReconnect(ReconnectOptions options)
{
    // While a fallback is in use, the server it replaced counts as the previous one, so the redial
    // does not settle on the fallback as if it had been chosen.
    const ServerEntry previous = tunnel_->fallbackOrigin.value_or(tunnel_->server);
    const Ticket ticket = enter(Phase::reconnecting);
    context_.state.setStatusMessage(std::nullopt);
    context_.state.notify();
    co_await ticket.step(usage_.refreshUsage());

    const Dialer::Redial plan{options.target, options.skipCurrent ? std::nullopt : std::optional(previous)};
    try {
        const WorkingTunnel tunnel = co_await dialer_.redial(ticket, plan, previous);
        becomeConnected(tunnel, options.target ? "switched" : "reconnected", options.keepSince);
    } catch (const GaveUp& failure) {
        // Nobody has asked for a reconnect at this moment, so its failure counts as unattended
        // even if the first connect was made by hand.
        giveUp(failure, true);
    }
}

// How both end

void Connection::becomeConnected(const WorkingTunnel& tunnel, const QString& logText, bool keepSince)
{
    enter(connected);
    tunnel_ = tunnel;
    if (!keepSince)
        connectedAt_ = now();
    // The tunnel works even if the kill switch failed, so the failure becomes a message and does
    // not end the connection.
    const auto& blockError = runner_.service().killSwitchError();
    context_.state.setStatusMessage(blockError ? std::optional(killSwitchFailureText(*blockError)) : std::nullopt);

    dropListener_.stop();
    dropListener_.resetRetries();
    watchdog_.start(tunnel.fallbackOrigin.has_value());
    bypassCheck_.checkBypass(tunnel.exit.ip);

    const ConnectionFacts facts{tunnel.server, tunnel.fallbackOrigin,
                                connectionOptions(context_.settings, servers_, tunnel.server).serverTemplate};
    logLine(QString("vpn: %1, exit %2 %3; %4")
                .arg(logText, tunnel.exit.ip, tunnel.exit.country.value_or("??"), describeConnection(facts)));
    setVpnOn(true);
    context_.state.notify();
    // Whoever was notified may have begun a disconnect or reconnect already, and the review fits
    // only a tunnel that is still in use.
    if (phase_ == connected)
        reviewAfterConnect();
}

/// Applies what the user changed while the tunnel was coming up.
void Connection::reviewAfterConnect()
{
    // `setKillSwitch` acts at once only when connected, so a change made before that is caught up
    // with here.
    if (killSwitchEffective() && runner_.service().killSwitchApplied() != context_.settings.killSwitch)
        spawn(applyKillSwitchWhileConnected());

    const auto selected = servers_.choice.selectedServer();
    // A fixed server is the only one wanted; in automatic mode any candidate will do. If the user
    // picked B while A was coming up, the list is just B, the tunnel does not serve it, and the
    // connection switches to B.
    const ServerList wanted = selected ? ServerList{*selected} : servers_.choice.autoCandidates();
    // Cleared before the choice below, because a switch to another server brings a new tunnel
    // anyway and must not be followed by a second reconnect.
    const bool settingsChanged = std::exchange(reconnectPending_, false);
    if (!wanted.isEmpty() && std::ranges::none_of(wanted, std::bind_front(&WorkingTunnel::serves, *tunnel_)))
        switchTo(wanted.first());
    else if (settingsChanged)
        reconnect();
}

// After an attended failure only the message is left. An unattended one also shows a desktop
// notice and starts the listener, whose `attemptDue` makes the automatic attempts.
void Connection::giveUp(const GaveUp& failure, bool unattended)
{
    enter(disconnected);
    context_.state.setStatusMessage(failure.text());
    if (unattended) {
        context_.desktop.notifyVpnEvent(failure.notice());
        dropListener_.start();
    }
    context_.state.notify();
}

void Connection::updateExit(const ExitInfo& exit)
{
    // The watchdog reports here and runs only from `becomeConnected` to the next `enter`, so
    // `tunnel_` is set. A report with the same address changes nothing.
    if (exit.ip != tunnel_->exit.ip) {
        tunnel_->exit = exit;
        context_.state.notify();
    }
}

// Disconnecting

Task<> Connection::disconnect()
{
    // This is a plain function that returns a task, not a coroutine: the listener is stopped, and
    // a check or pending start cancelled, at the call itself and not when the task is awaited.
    dropListener_.stop();
    // Entering the phase supersedes the ticket of the running check, and `connect` swallows the
    // resulting `Abandoned`.
    if (phase_ == checking)
        enter(disconnected);
    if (std::exchange(startPending_, false)) {
        logLine("vpn: start connection cancelled");
        context_.state.notify();
    }
    // Even so the service may hold what a crashed run has left there.
    if (phase_ == disconnected)
        return stopCoreAndReport();
    // Requests made during a shutdown share it, as `runDisconnect` must not enter its phase twice.
    return disconnecting_.join([this] { return runDisconnect(); });
}

Task<> Connection::runDisconnect()
{
    // The waits below take no ticket, so a shutdown goes on to disconnected once it has begun. A
    // core that fails to stop is reported, but does not hold it up.
    enter(disconnecting);
    context_.state.notify();
    co_await usage_.refreshUsage();
    co_await stopCoreAndReport();
    co_await context_.settings.saveSettings();
    enter(disconnected);
    logLine("vpn: disconnected");
    context_.state.notify();
}

Task<> Connection::stopCoreAndReport()
{
    if (const auto failure = co_await failureOf(runner_.stopCore())) {
        context_.state.setStatusMessage(failure->text());
        context_.state.notify();
    }
}

// Settings

void Connection::setVpnMode(VpnMode mode)
{
    // The prompt for the service belonged to the mode that is being left.
    if (mode != context_.settings.mode)
        serviceNeeded_ = false;
    context_.settings.set(&Settings::mode, mode);
}

void Connection::setKillSwitch(bool on)
{
    // In other phases the choice is only stored, and `reviewAfterConnect` compares it with what
    // the service has applied.
    if (context_.settings.set(&Settings::killSwitch, on) && phase_ == connected && killSwitchEffective())
        spawn(applyKillSwitchWhileConnected());
}

Task<> Connection::applyKillSwitchWhileConnected()
{
    // The ticket only tells afterwards whether the connection is still the same; it does not
    // interrupt the change.
    const Ticket ticket = generation_.current();
    const bool on = context_.settings.killSwitch;
    const auto failure = co_await failureOf(runner_.service().applyKillSwitch(on));
    if (!failure)
        co_return logLine(QString("vpn: kill switch %1 while connected").arg(on ? "on" : "off"));

    logLine("vpn: kill switch change failed: " + failure->text());
    // A failure to switch off is only logged. A failure to switch on is shown, unless the phase
    // has changed meanwhile and the message would concern a past connection.
    if (on && !ticket.superseded()) {
        context_.state.setStatusMessage(killSwitchFailureText(failure->text()));
        context_.state.notify();
    }
}

bool Connection::applySplitSettings(SplitChoices choices)
{
    Settings& settings = context_.settings;
    if (sameChoices(choices, settings))
        return false;
    // All four choices are stored before the reconnect, as the new tunnel is built from the
    // settings. They are saved and announced once for all.
    settings.appsMode = choices.appsMode;
    settings.excludedApps = std::move(choices.excludedApps);
    settings.appServers = std::move(choices.appServers);
    settings.userRules = std::move(choices.userRules);
    settings.save();
    context_.state.notify();
    // True when a new tunnel is on its way or will follow the one coming up; otherwise the choices
    // wait for the next connect.
    return reconnectToApply();
}

}  // namespace kivo
