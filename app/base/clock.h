#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace kivo {

using namespace std::chrono_literals;

using Duration = std::chrono::milliseconds;
using Time = std::chrono::sys_time<Duration>;

/// The app's only source of time and of later turns on the event loop. The newest instance is the current one:
/// a `SystemClock` in the product, a fake in tests.
class Clock {
public:
    using Job = std::function<void()>;
    using JobId = std::pair<Duration, quint64>;

    Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock();

    static Clock& current();
    static bool exists();

    /// The wall clock. It jumps when the computer sleeps or the user sets it.
    virtual Time now() const = 0;
    /// Time since some fixed point; it never goes back.
    virtual Duration steady() const = 0;
    /// Runs `work` on another thread, then `done` on this one. Neither may throw.
    virtual void runAside(Job work, Job done) = 0;

    /// Runs the job in a later turn, never early. Jobs due at the same moment run in the order of scheduling;
    /// one that throws is logged.
    JobId schedule(Duration after, Job job);
    void cancel(JobId id);

protected:
    /// Runs the jobs that are due now, for some milliseconds at most, but none that they schedule in turn.
    void runDueJobs();
    std::optional<Duration> nextDeadline() const;
    void dropJobs();
    virtual void scheduleChanged() {}

private:
    Clock* previous_;
    std::map<JobId, Job> jobs_;
};

Time now();

/// A moment in the future is not recent: the clock has been set back since.
inline bool isRecent(std::optional<Time> moment, Duration span)
{
    return moment && now() >= *moment && now() - *moment < span;
}

inline Time timeFromEpoch(qint64 milliseconds)
{
    return Time(Duration(milliseconds));
}

inline qint64 epochMilliseconds(Time time)
{
    return time.time_since_epoch().count();
}

QDateTime localDateTime(Time time);
QDate localDate(Time time);
Time startOfDay(QDate localDay);

/// A one-shot or periodic timer that stops when it is destroyed. Starting it again replaces what it was to do.
class Timer {
public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { stop(); }

    void startOnce(Duration after, Clock::Job action);
    void startPeriodic(Duration period, Clock::Job action);
    void stop();
    bool active() const { return job_.has_value(); }

private:
    std::optional<Clock::JobId> job_;
};

class Stopwatch {
public:
    Duration elapsed() const { return Clock::current().steady() - start_; }

private:
    Duration start_ = Clock::current().steady();
};

}  // namespace kivo
