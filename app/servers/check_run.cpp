#include "app/servers/check_run.h"

namespace kivo {
namespace {

constexpr Duration kPausesBeforeRetries[] = {0ms, 1500ms};
/// Opening a probe's connections, and their TLS, are worked out on the UI thread: a thousand at once held it for
/// seconds.
constexpr Duration kProbeStagger = 30ms;

}  // namespace

CheckRun::CheckRun(Network& network, ServerHealth& health, ServerList servers, Generation::Ticket ticket)
    : network_(network), health_(health), servers_(std::move(servers)), ticket_(std::move(ticket))
{}

Task<> CheckRun::checkThroughPorts(ProbePorts ports)
{
    const auto keepAlive = shared_from_this();
    if (!current())
        co_return;

    QList<Target> targets;
    for (qsizetype i = 0; i < servers_.size(); ++i) {
        if (ports[i])
            targets.append({servers_[i], quint16(*ports[i])});
        else
            health_.recordUncheckable(servers_[i]);
    }
    started_ = targets.size();
    co_await probeAll(targets, kShortProbe);
    if (fastest_ && !failures_.isEmpty())
        co_await retryFailures();
}

QString CheckRun::summary() const
{
    QString text = QString("passed %1 of %2 in %3 ms").arg(passed_).arg(started_).arg(stopwatch_.elapsed().count());
    if (retried_ > 0)
        text += QString(", more tries for %1").arg(retried_);
    if (checkFailed_)
        text += ", the check request did not pass: marks unchanged";
    return text;
}

Task<> CheckRun::retryFailures()
{
    retried_ = failures_.size();
    for (const Duration pause : kPausesBeforeRetries) {
        co_await delay(pause);
        if (!current())
            co_return;
        auto control = checkRequest();
        co_await probeAll(std::exchange(failures_, {}), kLongProbe);
        const bool controlPassed = co_await control;
        checkFailed_ = !failures_.isEmpty() && !controlPassed;
        if (failures_.isEmpty() || checkFailed_)
            co_return;
    }

    checkFailed_ = !co_await checkRequest();
    if (checkFailed_ || !current())
        co_return;
    for (const Target& failure : std::as_const(failures_))
        health_.recordCheckFailed(failure.server);
}

Task<> CheckRun::probeAll(QList<Target> targets, ProbeLimits limits)
{
    std::vector<Task<>> probes;
    for (const Target& target : targets)
        probes.push_back(probe(target, limits, kProbeStagger * std::ssize(probes)));
    return whenAll(std::move(probes));
}

Task<> CheckRun::probe(Target target, ProbeLimits limits, Duration startDelay)
{
    if (startDelay > 0ms)
        co_await delay(startDelay);
    if (!current())
        co_return;
    const auto time = co_await orNone(httpProbeThroughProxy(network_, target.port, limits));
    if (!current())
        co_return;
    if (!time) {
        failures_.append(target);
        co_return;
    }
    ++passed_;
    if (!fastest_ || *time < fastest_->milliseconds)
        fastest_ = {target.port, *time};
    health_.recordCheckPassed(target.server, *time);
}

Task<bool> CheckRun::checkRequest() const
{
    co_return (co_await orNone(httpProbeThroughProxy(network_, fastest_->port, kShortProbe))).has_value();
}

}  // namespace kivo
