#pragma once

#include "app/base/sequencing.h"
#include "app/platform/service_pipe.h"

#include <QStringList>

#include <memory>

namespace kivo {

/// One connection to the privileged service. Commands run one at a time, in the order of the calls, and fail with
/// `VpnError`. A failed exchange closes the link for good. The service serves one link at a time, and ends a tunnel
/// with the link that started it unless the kill switch is on.
class ServiceLink : public std::enable_shared_from_this<ServiceLink> {
public:
    static constexpr Duration kDefaultTimeout = 15s;

    /// Null when no trusted service answers the greeting.
    static Task<std::shared_ptr<ServiceLink>> connectService(ServicePipe& pipe);

    bool isOpen() const { return connection_ != nullptr; }
    /// Also happens when the last owner and the last command are gone.
    void close() { connection_.reset(); }

    /// Sends the line (given without its line feed) and the payload, and gives the trimmed reply.
    Task<QString> send(QString line, QByteArray payload = {}, Duration timeout = kDefaultTimeout);

    Task<> setKillSwitch(bool on);
    /// The service's refusal is thrown as `CoreStartError`.
    Task<> startConfig(QByteArray json);
    Task<> stop();
    Task<bool> isRunning();
    /// The core's output since the last call.
    Task<QStringList> fetchLog();
    /// Opens the port in Windows Firewall; 0 closes it.
    Task<> setLanPort(int port);

private:
    explicit ServiceLink(std::unique_ptr<ServiceConnection> connection) : connection_(std::move(connection)) {}

    Task<QString> transact(QByteArray request, Duration timeout);

    std::unique_ptr<ServiceConnection> connection_;
    SerialQueue queue_;
};

/// The text of a refusal: the reply less its "ERR ".
QString serviceErrorText(QString reply);
/// Throws `VpnError` with that text for any reply but "OK".
void checkServiceReply(const QString& reply);

/// Stops the service's core and lifts the block. A `VpnError` is logged and gives false.
Task<bool> releaseService(std::shared_ptr<ServiceLink> link);

/// Copies the output of the service's core into the debug log. A `VpnError` is ignored.
Task<> pullServiceLog(std::shared_ptr<ServiceLink> link);

}  // namespace kivo
