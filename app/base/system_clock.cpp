#include "app/base/system_clock.h"

#include <algorithm>

namespace kivo {
namespace {

// Workers mostly block (on the service's pipe, on a disk), so their number has nothing to do with the processor's.
constexpr int kMaxWorkers = 16;
constexpr Duration kLongestSleep = 1h;

}  // namespace

SystemClock::SystemClock()
{
    workers_.setMaxThreadCount(kMaxWorkers);
    timer_.setSingleShot(true);
    timer_.callOnTimeout([this] {
        armedFor_.reset();
        runDueJobs();
    });
}

SystemClock::~SystemClock()
{
    workers_.waitForDone();
    dropJobs();
}

Time SystemClock::now() const
{
    return std::chrono::floor<Duration>(std::chrono::system_clock::now());
}

Duration SystemClock::steady() const
{
    return std::chrono::floor<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::runAside(Job work, Job done)
{
    workers_.start([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // Both move back, so that what they hold is released on the UI thread.
        QMetaObject::invokeMethod(
            &timer_, [this, work = std::exchange(work, {}), done = std::exchange(done, {})] { schedule(0ms, done); });
    });
}

void SystemClock::scheduleChanged()
{
    const auto deadline = nextDeadline();
    if (!deadline) {
        if (armedFor_)
            timer_.stop();
        armedFor_.reset();
        return;
    }
    // A timer armed for that moment or an earlier one stays: it runs the job, or finds nothing due and is set for the
    // rest. Setting a timer again costs a call to the window server under Wine, and a wait for the multimedia timer's
    // thread when it is short, and the due jobs of one turn would set it again for each job.
    const Duration current = steady();
    const Duration due = std::max(*deadline, current);
    if (armedFor_ && *armedFor_ <= due)
        return;
    armedFor_ = due;
    // A coarse timer may fire a little early; the job is then not due, and the timer is set for the rest.
    timer_.start(std::min(due - current, kLongestSleep));
}

}  // namespace kivo
