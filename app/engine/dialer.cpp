/*
 * Drives connection attempts until a server carries traffic or the limits are reached. `dial` and
 * `redial` choose a candidate and hand it to `tryServer`, which starts its core through the
 * runner, asks for the exit and turns to a spare server on silence. An error is kept in a
 * `Failure`, after which the loops go on to another attempt or end with `GaveUp`. While the kill
 * switch is on and effective, the attempt limits end neither an automatic `dial` nor a `redial`.
 */
#include "app/engine/dialer.h"

#include "app/base/log.h"
#include "app/corecfg/template_choice.h"

#include <algorithm>

namespace kivo {
namespace {

constexpr int kCandidatesPerPass = 3;
constexpr int kAutomaticPasses = 3;
constexpr int kReconnectAttempts = 5;
constexpr int kSwitchAttempts = 2;
constexpr Duration kPingLifetime = 60s;
constexpr Duration kNetworkPollPeriod = 5s;

// Grows by 2 s per attempt up to 12 s: attempt 1 gives 2 s, attempt 3 gives 6 s, attempt 6 and
// later 12 s.
Duration pauseAfter(int attempt)
{
    return std::min(attempt, 6) * 2s;
}

QString whitelistHint(const Servers& servers)
{
    for (const ServerEntry& server : servers.catalog.servers()) {
        if (servers.choice.spareServerFor(server)) {
            return i18n::trArgs("Похоже, мобильный интернет работает по белым спискам: обычные серверы в такой сети "
                                "недоступны. Подключитесь к обходу, например «{name}».",
                                {{"name", server.name}});
        }
    }
    return i18n::tr("Похоже, мобильный интернет работает по белым спискам: обычные серверы в такой сети недоступны. "
                    "Подключитесь к серверу-обходу.");
}

// `last` holds no error when `redial` had no candidate to try, so `error` is checked first. A
// `VpnError` has wording for the user and goes on a second line; other errors are left out, and
// the notification gets the first line alone.
GaveUp redialFailure(bool wasSwitch, const Failure& last)
{
    const QString text = wasSwitch
                             ? i18n::tr("Не удалось подключиться к выбранной локации. VPN отключён.")
                             : i18n::tr("Связь с VPN-сервером потеряна, восстановить её не удалось. VPN отключён.");
    return {last.error && last.is<VpnError>() ? text + u'\n' + last.text() : text, text};
}

}  // namespace

CoreConfigOptions connectionOptions(const Settings& settings, const Servers& servers, const ServerEntry& server)
{
    const TemplateSet& templates = servers.catalog.templates();
    const auto group = servers.choice.activeAutoGroup();
    const SplitChoices split{settings.appsMode, settings.excludedApps, settings.appServers, settings.userRules};
    return {.tun = settings.mode == VpnMode::tun,
            .lanPort = settings.sharedLanPort(),
            .blockedLanAddresses = settings.lanBlocked,
            .split = splitRoutingFor(split, servers.catalog.servers(), templates),
            .serviceRules = settings.subRules,
            .serverTemplate = templateForServer(templates, group ? &*group : nullptr, server)};
}

QString killSwitchFailureText(const QString& reason)
{
    return i18n::trArgs("Kill switch не включился: {reason}", {{"reason", reason}});
}

Dialer::Dialer(Context context, CoreRunner& runner, Servers& servers)
    : context_(context),
      runner_(runner),
      servers_(servers),
      directAddress_(context.platform.network),
      networkProbe_(context.platform.network)
{}

// A new connection

Task<WorkingTunnel> Dialer::dial(Ticket ticket, bool automatic, ServerEntry lastResort)
{
    const Address direct = co_await ticket.step(addressWithoutVpn());
    for (int pass = 1;; ++pass) {
        // Chosen anew in each pass, since the selection may have changed meanwhile; `runPass` then
        // overwrites it with the last server tried.
        ServerEntry candidate =
            servers_.choice.selectedServer().value_or(servers_.choice.autoPick().value_or(lastResort));
        // Declared outside the `try` because C++ allows no `co_await` in a handler: the stop, the
        // pause and the next pass have to come after it.
        Failure failure;
        try {
            co_return co_await runPass(ticket, candidate, direct);
        } catch (const std::exception&) {
            failure = {std::current_exception()};
        }

        if (!automatic || (pass >= kAutomaticPasses && !mustNotGiveUp())) {
            co_await ticket.step(failureOf(runner_.stopCore()));
            throw co_await ticket.step(explainFailure(failure, candidate));
        }
        logLine("vpn: automatic connect failed, trying again");
        if (pass >= kAutomaticPasses)
            reportEndlessRetry(failure);
        // Waiting for the network replaces the pause; otherwise passes 1 and 2 are followed by 2 s
        // and 4 s.
        if (!co_await waitForNetwork(ticket))
            co_await ticket.step(delay(pauseAfter(pass)));
    }
}

Task<Dialer::Address> Dialer::addressWithoutVpn()
{
    // Asked through a tunnel that has outlived the app, the answer would be the very exit that is to differ from it.
    if (runner_.service().mayRunCore())
        co_return directAddress_.recent();
    co_return co_await directAddress_.detectDirectAddress();
}

/// Fails with the error of its last candidate, which it leaves in `candidate`.
Task<WorkingTunnel> Dialer::runPass(Ticket ticket, ServerEntry& candidate, Address direct)
{
    const int mostCandidates = servers_.choice.isAutoChoice() ? kCandidatesPerPass : 1;
    for (QSet<QString> tried;;) {
        tried.insert(candidate.identity());
        Failure failure;
        try {
            co_return co_await tryServer(ticket, candidate, direct);
        } catch (const std::exception&) {
            failure = {std::current_exception()};
        }
        // Candidates do not repeat within a pass, so the size of `tried` is the number of
        // attempts: at most three in the automatic choice, one for a fixed server.
        if (tried.size() == mostCandidates)
            failure.rethrow();

        servers_.pinger.clearLookupCache();
        co_await ticket.step(failureOf(servers_.latency.pingAll()));
        const auto next = bestUntried(tried);
        if (!next)
            failure.rethrow();
        candidate = *next;
    }
}

/// The tunnel must be down, so that the network itself is judged.
Task<GaveUp> Dialer::explainFailure(Failure failure, ServerEntry lastCandidate)
{
    // The conditions short-circuit, so the network is probed just for a silent server without a
    // spare. One with a spare has already had its fallback tried, and a hint to pick such a server
    // would not help.
    const bool whitelisted = failure.is<ServerSilentError>() && !servers_.choice.spareServerFor(lastCandidate) &&
                             co_await networkProbe_.networkKind() == NetworkKind::whitelist;
    co_return GaveUp(whitelisted ? whitelistHint(servers_) : failure.text(), failure.text());
}

// A tunnel in place of another

Task<WorkingTunnel> Dialer::redial(Ticket ticket, Redial plan, ServerEntry lastResort)
{
    QSet<QString> tried;
    Failure failure;
    for (int attempt = 1;;) {
        const auto picked = co_await pickForRedial(ticket, plan, attempt, tried);
        if (!picked && !mustNotGiveUp())
            break;
        const ServerEntry candidate = picked.value_or(lastResort);
        tried.insert(candidate.identity());
        // If the network turns out to be missing on attempt 1, the loop repeats that attempt, and
        // in the automatic choice `pickForRedial` returns this same server.
        plan.first = candidate;
        try {
            co_return co_await tryServer(ticket, candidate, std::nullopt);
        } catch (const std::exception&) {
            failure = {std::current_exception()};
        }

        if (!plan.target && co_await waitForNetwork(ticket))
            continue;  // An attempt without a network does not count.
        // Five reconnect attempts are spaced by 2, 4, 6 and 8 s, two switch attempts by 2 s. Under
        // the kill switch reconnecting goes on past the fifth, with pauses of 10 s and then 12 s.
        if (attempt >= (plan.target ? kSwitchAttempts : kReconnectAttempts)) {
            if (!mustNotGiveUp())
                break;
            // Clearing the target turns the failed switch into a reconnect with a fresh count,
            // free to use other servers in the automatic choice.
            if (std::exchange(plan.target, {})) {
                logLine("vpn: switch failed, reconnecting with the kill switch");
                tried.clear();
                attempt = 1;
                continue;
            }
            reportEndlessRetry(failure);
        }
        co_await ticket.step(delay(pauseAfter(attempt++)));
    }
    co_await ticket.step(failureOf(runner_.stopCore()));
    throw redialFailure(plan.target.has_value(), failure);
}

/// Empties `tried` when every candidate has had its turn.
Task<std::optional<ServerEntry>> Dialer::pickForRedial(Ticket ticket, Redial plan, int attempt, QSet<QString>& tried)
{
    if (const auto fixed = plan.target ? plan.target : servers_.choice.selectedServer())
        co_return fixed;
    if (attempt == 1 && plan.first)
        co_return plan.first;

    const auto measured = servers_.latency.lastPingAll();
    // Attempt 1 makes do with the measurements at hand; later ones repeat them when they are
    // missing or over 60 s old.
    if (attempt > 1 && (!measured || now() - *measured > kPingLifetime))
        co_await ticket.step(failureOf(servers_.latency.pingAll()));
    // Once all have been tried, a new round begins with the first candidate; the result is empty
    // only when there are no automatic candidates.
    if (!bestUntried(tried))
        tried.clear();
    co_return bestUntried(tried);
}

std::optional<ServerEntry> Dialer::bestUntried(const QSet<QString>& tried) const
{
    for (const ServerEntry& server : servers_.choice.autoCandidates()) {
        if (!tried.contains(server.identity()))
            return server;
    }
    return std::nullopt;
}

// One candidate

Task<WorkingTunnel> Dialer::tryServer(Ticket ticket, ServerEntry server, Address direct)
{
    try {
        co_return co_await tryWithSpare(ticket, server, direct);
    } catch (const std::exception& error) {
        logLine("vpn: " + server.address + " failed: " + errorText(error));
        throw;
    }
}

// Tries the server, checks it a second time on the tunnel already started, and only then starts
// the spare in its place. Each further step follows a `ServerSilentError`; another error, such as
// an unchanged IP address, leaves at once.
Task<WorkingTunnel> Dialer::tryWithSpare(Ticket ticket, ServerEntry server, Address direct)
{
    std::optional<ServerEntry> spare;
    try {
        co_return WorkingTunnel{server, std::nullopt, co_await bringTunnelUp(ticket, server, direct)};
    } catch (const ServerSilentError&) {
        spare = servers_.choice.spareServerFor(server);
        if (!spare)
            throw;
    }

    logLine("vpn: no answer through " + server.address + " yet, checking again");
    Failure silence;
    try {
        co_return WorkingTunnel{server, std::nullopt, co_await verifyExit(ticket, direct)};
    } catch (const ServerSilentError&) {
        silence = {std::current_exception()};
    }

    logLine("vpn: " + server.address + " lets no traffic through here, trying its fallback " + spare->address);
    try {
        // The origin goes along so that `serves` also matches the server that was asked for.
        co_return WorkingTunnel{*spare, server, co_await bringTunnelUp(ticket, *spare, direct)};
    } catch (const std::exception& error) {
        logLine("vpn: fallback " + spare->address + " failed: " + errorText(error));
        // Callers see the first server's silence; the fallback's own error goes to the log.
        silence.rethrow();
    }
}

Task<ExitInfo> Dialer::bringTunnelUp(Ticket ticket, ServerEntry server, Address direct)
{
    const Stopwatch stopwatch;
    const CoreRequest request{server, connectionOptions(context_.settings, servers_, server),
                              context_.settings.killSwitch};
    co_await ticket.step(runner_.startWithAdapter(request));
    logLine(QString("vpn: tunnel up in %1 ms").arg(stopwatch.elapsed().count()));
    co_return co_await verifyExit(ticket, direct);
}

Task<ExitInfo> Dialer::verifyExit(Ticket ticket, Address direct)
{
    ExitInfo exit = co_await ticket.step(checkExit(context_.platform.network, runner_.probePort()));
    // An unknown direct address, as in every `redial`, skips the comparison. Without the first
    // test, an exit address that cannot be parsed would equal the missing one and count as traffic
    // past the VPN.
    if (direct && direct == IpAddress::parse(exit.ip)) {
        throw VpnError(
            i18n::tr("Подключение не изменило IP-адрес: трафик идёт мимо VPN. Попробуйте другую локацию или режим."));
    }
    co_return exit;
}

// Between attempts

/// True when it had to wait.
Task<bool> Dialer::waitForNetwork(Ticket ticket)
{
    if (co_await ticket.step(hasNetwork(context_.platform)))
        co_return false;
    logLine("vpn: no network, waiting for it before reconnecting");
    do {
        co_await ticket.step(delay(kNetworkPollPeriod));
    } while (!co_await ticket.step(hasNetwork(context_.platform)));
    logLine("vpn: the network is back");
    co_return true;
}

// Called once the limits are spent while the kill switch forbids giving up. The user is told that
// the internet is closed just when the service reports its block; otherwise the text says that the
// kill switch failed, with the service's error or else the last failure.
void Dialer::reportEndlessRetry(const Failure& failure)
{
    const ServiceSession& service = runner_.service();
    context_.state.setStatusMessage(
        service.blocking() ? i18n::tr("Нет связи с VPN-сервером, переподключаемся. Пока VPN не подключится, интернет "
                                      "закрыт: включён kill switch.")
                           : killSwitchFailureText(service.killSwitchError().value_or(failure.text())));
    context_.state.notify();
}

}  // namespace kivo
