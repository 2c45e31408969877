/*
 * Runs scheduled jobs and Qt's posted events in turn, and moves time from one deadline to the next
 * without real waiting. Settling comes before each look at the condition, so it is judged on
 * finished work.
 */
#include "tests/fakes/base/fake_clock.h"

#include <QCoreApplication>

namespace kivo {

void FakeClock::runAside(Job work, Job done)
{
    schedule(0ms, [work = std::move(work), done = std::move(done)] {
        work();
        done();
    });
}

void FakeClock::settle()
{
    // An event may schedule a job that is due at once, so this repeats until none is. Deferred
    // deletes are asked for by name, since Qt otherwise leaves them to an event loop.
    do {
        runDueJobs();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (nextDeadline() && *nextDeadline() <= elapsed_);
}

void FakeClock::advance(Duration duration)
{
    advanceUntil([] { return false; }, duration);
}

bool FakeClock::advanceUntil(const std::function<bool()>& condition, Duration limit)
{
    const Duration end = elapsed_ + limit;
    for (settle(); !condition(); settle()) {
        if (elapsed_ == end)
            return false;
        // Never passes the limit: with 5 s to go and a job due in 2 s, it stops at 2 s, then at 5
        // s.
        elapsed_ = std::min(nextDeadline().value_or(end), end);
    }
    return true;
}

}  // namespace kivo
