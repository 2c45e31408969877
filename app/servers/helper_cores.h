#pragma once

#include "app/base/error.h"
#include "app/base/task.h"
#include "app/model/errors.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QStringList>

#include <functional>

namespace kivo {

/// A helper core that ended before it was ready.
class HelperCoreExit : public VpnError {
public:
    HelperCoreExit(int code, QStringList lastLines);

    int code() const { return code_; }
    /// What it printed while starting, the last lines of it.
    const QStringList& lastLines() const { return lastLines_; }

private:
    int code_;
    QStringList lastLines_;
};

/// What the core said when it would not take its document.
struct CoreRefusal {
    QString reason;
    /// The outbound that it could not build, when it names one.
    std::optional<QString> outboundTag;
};

/// None unless the failure is a core that refused its document (exit code 23) or crashed on it (2).
std::optional<CoreRefusal> coreRefusalOf(const Failure& failure);

/// "«name»: reason", for the log: the core quotes what it cannot read, so the secrets of the server's link and
/// template are left out.
QString refusedServerText(const ServerEntry& server, const ServerTemplate& serverTemplate, QString reason);

/// The core's own words in its "Failed to start:" verdict, without the chain of steps that led to them.
QString coreVerdictReason(const QString& verdict);

/// What fetch cores and the probe core need of the core runner, which lies in a higher layer.
class HelperCores {
public:
    virtual ~HelperCores() = default;

    /// Starts a core on the document, runs the job once the core is ready, and stops the core whatever the outcome.
    /// Fails with the job's error, with HelperCoreExit when the core ends before it is ready, or with VpnError when
    /// the core's program is missing or does not start in time.
    virtual Task<> runHelperCore(QByteArray document, std::function<Task<>()> job) = 0;

    /// Whether the connection's core runs in TUN mode.
    virtual bool tunActive() const = 0;
    /// The address that the host had at an earlier connect.
    virtual std::optional<QString> cachedAddress(const QString& host) const = 0;
    /// Whether cores are to write their detailed log.
    virtual bool verbose() const = 0;
};

}  // namespace kivo
