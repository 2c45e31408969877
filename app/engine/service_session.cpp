#include "app/engine/service_session.h"

#include "app/base/log.h"
#include "app/core/i18n.h"
#include "app/engine/core_start_error.h"

namespace kivo {
namespace {

constexpr Duration kRecheckPeriod = 20s;

}  // namespace

Task<> ServiceSession::recover(bool keepTunnel)
{
    return queue_.run([this, keepTunnel] {
        hold_ = keepTunnel ? Hold::wanted : Hold::unwanted;
        return checkService();
    });
}

Task<> ServiceSession::checkService()
{
    recheckTimer_.stop();
    if (linked())
        co_return;

    const Link link = co_await ServiceLink::connectService(pipe_);
    if (link && hold_ == Hold::unwanted) {
        mayRunCore_ = true;  // Until the service confirms that it has let go.
        co_await releaseOver(link);
    } else if (link && hold_ == Hold::wanted)
        mayRunCore_ = (co_await orNone(link->isRunning())).value_or(true);

    available_ = link != nullptr;
    if (available_ ? hold_ == Hold::unwanted : !system_.isElevated())
        scheduleCheck();
}

void ServiceSession::scheduleCheck()
{
    recheckTimer_.startOnce(kRecheckPeriod, [this] { spawn(queue_.run([this] { return checkService(); })); });
}

Task<> ServiceSession::startCore(QByteArray document, bool killSwitch)
{
    return queue_.run([=, this] { return sendStart(document, killSwitch); });
}

Task<> ServiceSession::sendStart(QByteArray document, bool killSwitch)
{
    if (!linked())
        link_ = co_await ServiceLink::connectService(pipe_);
    if (!link_) {
        blocking_ = false;
        throw VpnError(
            i18n::tr("Служба KivoVPN недоступна. Закройте другие окна KivoVPN или переустановите приложение."));
    }
    available_ = true;
    hold_ = Hold::wanted;
    recheckTimer_.stop();

    co_await failureOf(sendKillSwitch(killSwitch));  // A tunnel without the block is better than none.
    try {
        mayRunCore_ = true;
        co_await link_->startConfig(std::move(document));
    } catch (const VpnError& error) {
        const auto* refusal = dynamic_cast<const CoreStartError*>(&error);
        logLine("vpn: service start failed: " + (refusal ? refusal->rawText() : error.text()));
        mayRunCore_ = refusal == nullptr;
        if (!blocking_)
            link_.reset();
        throw;
    }
    logLine("vpn: started via service");
    co_await pullServiceLog(link_);
}

Task<> ServiceSession::sendKillSwitch(bool on)
{
    if (!link_)
        co_return;
    killSwitchApplied_ = on;
    blocking_ = false;
    try {
        co_await link_->setKillSwitch(on);
    } catch (const VpnError& error) {
        if (on)
            killSwitchError_ = error.text();
        throw;
    }
    blocking_ = on;
    killSwitchError_.reset();
}

Task<> ServiceSession::applyKillSwitch(bool on)
{
    return queue_.run([this, on] { return sendKillSwitch(on); });
}

Task<> ServiceSession::release()
{
    if (hold_ == Hold::wanted)
        hold_ = Hold::unwanted;
    // A missing service is released by the check that finds it.
    if (hold_ == Hold::unwanted && available_)
        co_await queue_.run([this] { return sendRelease(); });
}

Task<> ServiceSession::sendRelease()
{
    if (const Link held = std::exchange(link_, {})) {
        logLine("vpn: stop");
        co_await pullServiceLog(held);
        if (held->isOpen())
            co_await releaseOver(held);
    }
    if (hold_ == Hold::unwanted) {
        if (const Link fresh = co_await ServiceLink::connectService(pipe_))
            co_await releaseOver(fresh);
    }
    if (hold_ == Hold::unwanted)
        scheduleCheck();
}

Task<> ServiceSession::releaseOver(Link link)
{
    if (co_await releaseService(link)) {
        hold_ = Hold::nothing;
        mayRunCore_ = false;
        blocking_ = false;
    }
    link->close();
}

Task<bool> ServiceSession::isCoreAlive()
{
    const Link link = link_;
    if (!link)
        co_return false;
    const auto running = co_await orNone(link->isRunning());
    co_await pullServiceLog(link);
    co_return running.value_or(false);
}

Task<std::optional<QString>> ServiceSession::setLanFirewallRule(int port)
{
    try {
        co_await queue_.run([this, port] { return sendLanPort(port); });
    } catch (const VpnError& error) {
        co_return error.text();
    }
    logLine(port ? QString("lan: firewall rule for port %1").arg(port) : "lan: firewall rule removed");
    co_return std::nullopt;
}

Task<> ServiceSession::sendLanPort(int port)
{
    Link link = link_;
    if (!linked())
        link = co_await ServiceLink::connectService(pipe_);
    if (!link)
        throw VpnError(i18n::tr("служба KivoVPN недоступна"));
    co_await link->setLanPort(port);
}

}  // namespace kivo
