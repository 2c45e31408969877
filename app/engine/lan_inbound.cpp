#include "app/engine/lan_inbound.h"

#include "app/base/log.h"

namespace kivo {

std::optional<int> LanInbound::checkLanPort(std::optional<int> wanted)
{
    wantedPort_ = wanted;
    warning_.reset();
    if (!wanted || heldByOutgoingCore(*wanted))
        return wanted;
    const auto error = context_.platform.network.listenError(*wanted);
    if (!error)
        return wanted;

    logLine(QString("lan: port %1 is busy: %2").arg(*wanted).arg(*error));
    warning_ =
        i18n::trArgs("Порт {port} занят другой программой. Закройте её или выберите другой порт в настройках раздачи.",
                     {{"port", *wanted}});
    return std::nullopt;
}

/// The service stops its core only when it gets the next. One that has survived a crash had the same settings.
bool LanInbound::heldByOutgoingCore(int port) const
{
    return service_.mayRunCore() && (activePort_ == port || !startedInThisRun_);
}

Task<> LanInbound::applyLanSharing(std::optional<int> port)
{
    startedInThisRun_ = true;
    if (std::exchange(activePort_, port) != port)
        clients_.clear();
    // Sharing that was switched off during the start has had its rule removed already.
    if (!port || !context_.settings.lanShare)
        co_return;

    logLine(QString("lan: sharing on port %1").arg(*port));
    if (const auto reason = co_await service_.setLanFirewallRule(*port)) {
        logLine("lan: firewall rule failed: " + *reason);
        warning_ =
            i18n::trArgs("Брандмауэр Windows может не пустить устройства к раздаче: {reason}", {{"reason", *reason}});
    }
}

void LanInbound::close()
{
    activePort_.reset();
    clients_.clear();
}

bool LanInbound::setLanBlocked(const QStringList& addresses)
{
    clients_.forget(addresses);
    return !activePort_;
}

}  // namespace kivo
