#pragma once

#include "app/platform/service_pipe.h"

#include <QMap>
#include <QStringList>

#include <functional>

namespace kivo {

/// The privileged service in memory. It serves one client at a time, keeps the state of the core and the kill switch,
/// and ends the tunnel with its client unless the kill switch is on. Any command can be scripted to go wrong.
class FakeService final : public ServicePipe {
public:
    struct Request {
        QString line;
        QByteArray payload;
    };

    /// Without a reply the command is carried out as usual. The client gives up if `after` reaches its time limit.
    struct Script {
        std::optional<QString> reply;
        Duration after{};
    };

    ~FakeService() override { crash(); }

    Task<std::unique_ptr<ServiceConnection>> open() override;

    /// Each scripts one future command that begins with `prefix`, such as "START".
    void answer(const QString& prefix, const QString& reply) { scripts_[prefix].push_back({reply}); }
    void postpone(const QString& prefix, Duration after) { scripts_[prefix].push_back({std::nullopt, after}); }
    void staySilent(const QString& prefix) { postpone(prefix, Duration::max()); }

    /// Breaks the connection and loses the core and the block, as a crash of the service does.
    void crash();

    bool connected() const { return !client_.expired(); }
    /// The lines of `requests`.
    QStringList commands() const;

    bool installed = true;
    Duration latency{};  ///< Of a command without a script.
    bool coreRunning = false;
    bool killSwitchOn = false;
    int lanPort = 0;
    QByteArray config;  ///< Of the last successful START.
    QStringList log;    ///< What the next LOG delivers.
    QList<Request> requests;
    std::function<void()> onCoreStarted;
    /// The service's failure text for a document that its core would not start on; none for one that it would.
    std::function<std::optional<QString>(const QByteArray& config)> judge;

private:
    class Connection;

    Script takeScript(const QString& line);
    QString execute(const Request& request);

    QMap<QString, QList<Script>> scripts_;
    std::weak_ptr<FakeService*> client_;
};

}  // namespace kivo
