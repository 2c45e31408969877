#include "app/base/clock.h"

#include "app/base/error.h"
#include "app/base/log.h"

#include <algorithm>

namespace kivo {
namespace {

Clock* currentClock = nullptr;
quint64 jobsScheduled = 0;
/// Due jobs run together for at most about this long, and the rest in later turns: many that fall due at once, as
/// when the UI thread has been busy, would otherwise hold the window for as long as they take together.
constexpr Duration kLongestTurn = 10ms;

}  // namespace

Clock::Clock() : previous_(std::exchange(currentClock, this)) {}

Clock::~Clock()
{
    currentClock = previous_;
}

Clock& Clock::current()
{
    if (!currentClock)
        qFatal("no Clock has been made");
    return *currentClock;
}

bool Clock::exists()
{
    return currentClock != nullptr;
}

Clock::JobId Clock::schedule(Duration after, Job job)
{
    const JobId id{steady() + std::max(after, Duration::zero()), ++jobsScheduled};
    if (jobs_.emplace(id, std::move(job)).first->first == jobs_.begin()->first)
        scheduleChanged();
    return id;
}

void Clock::cancel(JobId id)
{
    // Destroyed only once it is out of the map: what the job holds may cancel further jobs.
    const auto job = jobs_.extract(id);
}

void Clock::runDueJobs()
{
    const JobId last{steady(), jobsScheduled};
    while (!jobs_.empty() && jobs_.begin()->first <= last && steady() - last.first < kLongestTurn) {
        const auto job = jobs_.extract(jobs_.begin());
        // A job can stay inside one of Windows' own modal loops, such as a window drag; the rest must not wait for it.
        scheduleChanged();
        try {
            job.mapped()();
        } catch (...) {
            logLine("uncaught error: " + errorText(std::current_exception()));
        }
    }
    scheduleChanged();
}

std::optional<Duration> Clock::nextDeadline() const
{
    return jobs_.empty() ? std::nullopt : std::optional(jobs_.begin()->first.first);
}

void Clock::dropJobs()
{
    while (!jobs_.empty())
        cancel(jobs_.begin()->first);
}

Time now()
{
    return Clock::current().now();
}

QDateTime localDateTime(Time time)
{
    return QDateTime::fromMSecsSinceEpoch(epochMilliseconds(time));
}

QDate localDate(Time time)
{
    return localDateTime(time).date();
}

Time startOfDay(QDate localDay)
{
    return timeFromEpoch(localDay.startOfDay().toMSecsSinceEpoch());
}

void Timer::startOnce(Duration after, Clock::Job action)
{
    stop();
    job_ = Clock::current().schedule(after, [this, action = std::move(action)] {
        job_.reset();
        action();
    });
}

void Timer::startPeriodic(Duration period, Clock::Job action)
{
    startOnce(period, [this, period, action = std::move(action)] {
        startPeriodic(period, action);  // First, so that the action may stop or destroy the timer.
        action();
    });
}

void Timer::stop()
{
    if (const auto job = std::exchange(job_, std::nullopt); job && Clock::exists())
        Clock::current().cancel(*job);
}

}  // namespace kivo
