#pragma once

#include "app/base/json.h"
#include "app/servers/helper_cores.h"
#include "tests/fakes/platform/fake_network.h"

namespace kivo {

/// Cores that start at once. The fake network's loopback ports do their proxying, and the check's first target answers.
class FakeHelperCores final : public HelperCores {
public:
    explicit FakeHelperCores(FakeNetwork& network);

    /// The host of the server to which the core with this inbound port leads.
    QString serverBehind(quint16 port) const { return servers_.value(port); }

    bool missing = false;  ///< No core starts.
    Duration startDelay{};
    bool tun = false;
    /// Hosts whose outbounds the core cannot build, with its words; it then refuses the whole document.
    QMap<QString, QString> refusedHosts;
    /// Refuses every document with these words, which name no outbound.
    std::optional<QString> refusesAll;
    QMap<QString, QString> addressCache;

    QList<Json> documents;
    int running = 0;

    Task<> runHelperCore(QByteArray document, std::function<Task<>()> job) override;
    bool tunActive() const override { return tun; }
    std::optional<QString> cachedAddress(const QString& host) const override;
    bool verbose() const override { return false; }

private:
    QMap<quint16, QString> servers_;
};

}  // namespace kivo
