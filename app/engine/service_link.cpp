#include "app/engine/service_link.h"

#include "app/base/log.h"
#include "app/core/i18n.h"
#include "app/engine/core_start_error.h"
#include "app/model/errors.h"

namespace kivo {
namespace {

// The service may take 8 s to stop the old core and 20 s to wait for the new one.
constexpr Duration kStartTimeout = 45s;

}  // namespace

Task<std::shared_ptr<ServiceLink>> ServiceLink::connectService(ServicePipe& pipe)
{
    auto connection = co_await pipe.open();
    if (!connection)
        co_return std::shared_ptr<ServiceLink>();

    const std::shared_ptr<ServiceLink> link(new ServiceLink(std::move(connection)));
    QString greeting;
    try {
        greeting = co_await link->send("PING");
    } catch (const VpnError&) {
        // As good as no service.
    }
    if (greeting.startsWith("OK kivovpn-service"))
        co_return std::shared_ptr(link);
    link->close();
    co_return std::shared_ptr<ServiceLink>();
}

Task<QString> ServiceLink::send(QString line, QByteArray payload, Duration timeout)
{
    return queue_.run([self = shared_from_this(), request = QByteArray(line.toUtf8() + '\n' + payload), timeout] {
        return self->transact(request, timeout);
    });
}

Task<QString> ServiceLink::transact(QByteArray request, Duration timeout)
{
    if (!isOpen())
        throw VpnError(i18n::tr("Нет связи со службой KivoVPN"));

    const auto reply = co_await connection_->exchange(std::move(request), timeout);
    if (!reply) {
        close();  // A late reply would be taken for the next command's.
        throw VpnError(i18n::tr("Служба KivoVPN не отвечает"));
    }
    co_return QString::fromUtf8(*reply).trimmed();
}

Task<> ServiceLink::setKillSwitch(bool on)
{
    checkServiceReply(co_await send(on ? "KILLSWITCH ON" : "KILLSWITCH OFF"));
}

Task<> ServiceLink::startConfig(QByteArray json)
{
    const QString reply = co_await send("START " + QString::number(json.size()), json, kStartTimeout);
    if (reply != "OK")
        throw toStartError(serviceErrorText(reply));
}

Task<> ServiceLink::stop()
{
    co_await send("STOP");
}

Task<bool> ServiceLink::isRunning()
{
    co_return co_await send("STATUS") == "OK running";
}

Task<QStringList> ServiceLink::fetchLog()
{
    const QString reply = co_await send("LOG");
    co_return reply.startsWith("OK ") ? reply.sliced(3).split(u'\x1f', Qt::SkipEmptyParts) : QStringList();
}

Task<> ServiceLink::setLanPort(int port)
{
    const QString reply = co_await send("LANPORT " + QString::number(port));
    if (reply == "ERR unknown command")
        throw VpnError(i18n::tr("служба KivoVPN старой версии"));
    checkServiceReply(reply);
}

QString serviceErrorText(QString reply)
{
    const qsizetype mark = reply.indexOf("ERR ");
    return mark < 0 ? reply : reply.remove(mark, 4);
}

void checkServiceReply(const QString& reply)
{
    if (reply != "OK")
        throw VpnError(serviceErrorText(reply));
}

Task<bool> releaseService(std::shared_ptr<ServiceLink> link)
{
    try {
        co_await link->stop();
        co_await link->setKillSwitch(false);
        co_return true;
    } catch (const VpnError& error) {
        logLine("vpn: cannot release the service: " + error.text());
        co_return false;
    }
}

Task<> pullServiceLog(std::shared_ptr<ServiceLink> link)
{
    QStringList lines;
    try {
        lines = co_await link->fetchLog();
    } catch (const VpnError&) {
        // The log can wait for the next time.
    }
    for (const QString& line : lines)
        logLine("xray: " + line);
}

}  // namespace kivo
