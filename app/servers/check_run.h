#pragma once

#include "app/base/sequencing.h"
#include "app/servers/http_probe.h"
#include "app/servers/probe_core.h"
#include "app/servers/server_health.h"

namespace kivo {

/// The requests of one check through the servers. A server is marked as failing only after three failures, and only
/// while requests through the fastest server pass: otherwise it is the user's own network that fails.
class CheckRun : public std::enable_shared_from_this<CheckRun> {
public:
    CheckRun(Network& network, ServerHealth& health, ServerList servers, Generation::Ticket ticket);

    /// `ports` has one entry per server. Renews the limit at each probe that it starts. Keeps the run alive, as the
    /// limit may abandon it.
    Task<> checkThroughPorts(ProbePorts ports, RenewableTimeLimit limit);
    /// Answers that arrive later are ignored.
    void end() { over_ = true; }

    bool anyPassed() const { return passed_ > 0; }
    QString summary() const;

private:
    struct Target {
        ServerEntry server;
        quint16 port = 0;
    };

    struct Fastest {
        quint16 port = 0;
        int milliseconds = 0;
    };

    bool current() const { return !over_ && !ticket_.superseded(); }
    Task<> retryFailures();
    Task<> probeAll(QList<Target> targets, ProbeLimits limits);
    Task<> probe(Target target, ProbeLimits limits);
    /// A probe through the fastest server, which the retries of its pass wait for.
    Task<bool> checkRequest();
    Task<std::optional<int>> probeSettingUp(quint16 port, ProbeLimits limits, int places);

    Network& network_;
    ServerHealth& health_;
    ServerList servers_;
    Generation::Ticket ticket_;
    Stopwatch stopwatch_;
    std::optional<RenewableTimeLimit> limit_;
    bool over_ = false;

    QList<Target> failures_;
    std::optional<Fastest> fastest_;
    qsizetype started_ = 0;
    qsizetype passed_ = 0;
    qsizetype retried_ = 0;
    bool checkFailed_ = false;
    int places_;  ///< Of probes setting up at once.
    int settingUp_ = 0;
    std::optional<Promise<>> setUpEnded_;   ///< While a probe waits for one to end.
    std::optional<Duration> typicalSetUp_;  ///< Of the probes that passed, weighted to the latest.
};

}  // namespace kivo
