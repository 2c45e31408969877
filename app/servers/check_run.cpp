#include "app/servers/check_run.h"

namespace kivo {
namespace {

constexpr Duration kPausesBeforeRetries[] = {0ms, 1500ms};
/// Probes that may be setting up at once. Their TLS is bound by the CPU, at up to tens of milliseconds apiece:
/// thousands at once share it so thinly that every one runs out of time, while this many keep it busy. The retries are
/// paced too, and a pass's check request takes all the places while it runs: if retries starved it, the run would blame
/// the user's network and mark no server.
constexpr int kProbesSettingUp = 64;
/// A probe counts as setting up until it ends, or for so many times as long as the probes that passed lately took,
/// within these bounds: a silent server keeps its probe waiting without using the CPU, and must not hold back the
/// others. Where set-ups are quick, a silent tenth held most of the places for the whole 3 s (300 silent servers
/// through a first pass of some 25 s, some 40 of the 64); where they are slow, as on a busy processor, they hold a
/// place as long as set-ups take.
constexpr Duration kShortestSetUp = 1s, kLongestSetUp = 3s;
constexpr int kSetUpsPerHold = 3;
/// Probes started in one turn of the event loop: each start costs the UI thread a little, a hundred at once too much.
constexpr int kStartsPerTurn = 8;
/// The retries may set up at once as many probes as the first pass set up in this share of their longer limit, which
/// the CPU would take in that time. The first pass's places are fewer, and silent servers, many among the retries, hold
/// them without using the CPU: of 300 silent retries, the last would start 14 s after the first.
constexpr Duration kRetriesSettingUp = kLongProbe.connect / 3;

}  // namespace

CheckRun::CheckRun(Network& network, ServerHealth& health, ServerList servers, Generation::Ticket ticket)
    : network_(network),
      health_(health),
      servers_(std::move(servers)),
      ticket_(std::move(ticket)),
      places_(kProbesSettingUp)
{}

Task<> CheckRun::checkThroughPorts(ProbePorts ports, RenewableTimeLimit limit)
{
    const auto keepAlive = shared_from_this();
    if (!current())
        co_return;
    limit_ = std::move(limit);

    QList<Target> targets;
    for (qsizetype i = 0; i < servers_.size(); ++i) {
        if (ports[i])
            targets.append({servers_[i], quint16(*ports[i])});
        else
            health_.recordUncheckable(servers_[i]);
    }
    started_ = targets.size();
    const Stopwatch firstPass;
    co_await probeAll(targets, kShortProbe);
    const qint64 passTime = std::max<qint64>(firstPass.elapsed().count(), 1);
    places_ = int(std::max<qint64>(places_, passed_ * kRetriesSettingUp.count() / passTime));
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

/// Each probe starts as soon as the CPU can take it, however long the list, and waits for no other's answer.
Task<> CheckRun::probeAll(QList<Target> targets, ProbeLimits limits)
{
    std::vector<Task<>> probes;
    for (const Target& target : targets) {
        if (!probes.empty() && probes.size() % kStartsPerTurn == 0)
            co_await delay(0ms);
        while (settingUp_ >= places_) {
            const Promise<> freed = setUpEnded_.emplace();
            co_await freed.wait();
        }
        if (!current())
            break;
        probes.push_back(probe(target, limits));
    }
    co_await whenAll(std::move(probes));
}

Task<> CheckRun::probe(Target target, ProbeLimits limits)
{
    limit_->renew();
    const auto time = co_await probeSettingUp(target.port, limits, 1);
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

Task<bool> CheckRun::checkRequest()
{
    co_return (co_await probeSettingUp(fastest_->port, kShortProbe, places_)).has_value();
}

/// Holds so many of the places of probes setting up until the probe ends, or at most a few times as long as the set-ups
/// that passed lately took.
Task<std::optional<int>> CheckRun::probeSettingUp(quint16 port, ProbeLimits limits, int places)
{
    settingUp_ += places;
    bool settingUp = true;
    const auto setUpEnds = [this, places, &settingUp] {
        if (!std::exchange(settingUp, false))
            return;
        settingUp_ -= places;
        if (setUpEnded_)
            std::exchange(setUpEnded_, std::nullopt)->resolve();
    };
    const Stopwatch took;
    Timer setUp;
    setUp.startOnce(typicalSetUp_ ? std::clamp(*typicalSetUp_ * kSetUpsPerHold, kShortestSetUp, kLongestSetUp)
                                  : kLongestSetUp,
                    setUpEnds);
    const auto time = co_await orNone(httpProbeThroughProxy(network_, port, limits));
    setUpEnds();
    if (time) {
        // Quick to follow set-ups that slow down, as the processor gets busy, lest live probes leave their places to
        // more than it can take; slow to follow those that speed up.
        const Duration last = took.elapsed();
        const Duration typical = typicalSetUp_.value_or(last);
        typicalSetUp_ = typical + (last - typical) / (last > typical ? 2 : 16);
    }
    co_return time;
}

}  // namespace kivo
