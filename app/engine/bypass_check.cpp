/*
 * Looks for signs that traffic avoids a working tunnel, and keeps what it finds as a warning text.
 * `checkBypass` lets one `run` go at a time, which waits for `findBypass` and notifies only when
 * the text has changed. `reset` advances the generation, so a check that is still waiting cannot
 * write its result into the next connection.
 */
#include "app/engine/bypass_check.h"

#include "app/base/log.h"
#include "app/engine/exit_info.h"

namespace kivo {

void BypassCheck::checkBypass(const QString& exitIp)
{
    if (!std::exchange(running_, true))
        spawn(run(exitIp));
}

void BypassCheck::reset()
{
    generation_.advance();
    // An abandoned check no longer gets to clear the flag itself, and while it is set no new check
    // would start.
    running_ = false;
    warning_.reset();
}

Task<> BypassCheck::run(QString exitIp)
{
    try {
        const auto found = co_await generation_.current().step(findBypass(exitIp));
        running_ = false;
        if (std::exchange(warning_, found) != found) {
            logLine("vpn: bypass check: " + found.value_or("ok"));
            context_.state.notify();
        }
    } catch (const RegistryError&) {
        running_ = false;
    }
}

Task<std::optional<QString>> BypassCheck::findBypass(QString exitIp) const
{
    const auto core = runner_.running();
    if (!core)
        co_return std::nullopt;

    const auto proxy = runner_.systemProxy().activeServer();
    // An active proxy is accepted only at the core's own port; when the core has none, any active
    // proxy is foreign.
    if (proxy && !(core->proxyPort && proxy == SystemProxy::serverAt(*core->proxyPort))) {
        co_return i18n::trArgs("В Windows включён прокси другой программы ({proxy}): браузеры идут через него, а не "
                               "через KivoVPN. Отключите другой VPN или прокси.",
                               {{"proxy", *proxy}});
    }
    if (core->proxyPort && !proxy) {
        co_return i18n::tr(
            "Системный прокси Windows выключен другой программой: трафик идёт мимо KivoVPN. Переподключитесь.");
    }

    // The system's exit is asked over IPv4, and says nothing about a tunnel that leaves over IPv6.
    const auto tunnelExit = IpAddress::parse(exitIp);
    // With a proxy, or when only chosen programs use the tunnel, the system's own exit may rightly
    // differ from the tunnel's.
    if (core->proxyPort || core->onlyApps || !tunnelExit || !tunnelExit->isV4())
        co_return std::nullopt;
    const auto systemExit = co_await fetchSystemExitAddress(context_.platform.network);
    if (!systemExit || systemExit == tunnelExit)
        co_return std::nullopt;
    logLine("vpn: system route exits via " + systemExit->toString() + ", tunnel via " + exitIp);
    co_return i18n::tr(
        "Трафик компьютера идёт мимо KivoVPN: похоже, включён другой VPN. Отключите его и подключитесь заново.");
}

}  // namespace kivo
