/*
 * Tests the coroutine helpers that limit, race, queue, share and tie work to an object's life,
 * then the clock that drives them in the real program. The `Flows` tests run on a fake clock,
 * which moves only as they await or advance it, so they can compare durations exactly. The
 * `SystemClock` tests use real time, an event loop and worker threads, so they check bounds and
 * order instead.
 */
#include "app/base/race.h"
#include "app/base/sequencing.h"
#include "app/base/system_clock.h"
#include "tests/fakes/base/captured_log.h"
#include "tests/fakes/base/fake_clock.h"
#include "tests/fakes/base/printers.h"

#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

namespace kivo {
namespace {

Task<int> answerAfter(Duration pause, int value)
{
    co_await delay(pause);
    co_return value;
}

Task<int> failAfter(Duration pause, QString text)
{
    // With no pause it throws before it first suspends, which exercises callers whose work has
    // failed before they begin to wait.
    if (pause > 0ms)
        co_await delay(pause);
    throw Error(text);
}

class Flows : public testing::Test {
protected:
    FakeClock clock;
    CapturedLog log;
};

TEST_F(Flows, TimeLimitAbandonsTheWaitAndDestroysTheLateValue)
{
    auto resource = std::make_shared<int>();
    const std::weak_ptr<int> watch = resource;
    // The resource comes in as a parameter, not a capture: the lambda object is gone after this
    // statement, while the coroutine's own copies of its parameters live on.
    auto slow = [](std::shared_ptr<int> held) -> Task<std::shared_ptr<int>> {
        co_await delay(10s);
        co_return held;
    }(std::move(resource));

    EXPECT_THROW(clock.await(withTimeLimit(std::move(slow), 3s)), TimeoutError);
    EXPECT_EQ(clock.steady(), 3s);
    // Giving up at 3 s does not destroy the work. It holds the resource until it ends at 10 s, and
    // only then is its unclaimed value dropped.
    EXPECT_FALSE(watch.expired());
    clock.advance(7s);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(clock.await(withTimeLimit(answerAfter(1s, 7), 3s)), 7);
}

/// Work in three turns 2 s apart, each of which takes 3 s: 7 s in all, under a limit of 4 s from its last turn.
TEST_F(Flows, ARenewedLimitCountsFromTheLastTurn)
{
    // `limit` is a copy, yet renewing it moves the deadline set through the original, so copies
    // share one state.
    const auto turns = [](RenewableTimeLimit limit, int count) -> Task<> {
        for (int turn = 0; turn < count; ++turn) {
            limit.renew();
            co_await delay(turn + 1 < count ? 2s : 3s);
        }
    };
    const RenewableTimeLimit roomy(4s);
    clock.await(roomy.apply(turns(roomy, 3)));
    EXPECT_EQ(clock.steady(), 7s);
    roomy.renew();  // After the end: nothing runs out later.
    clock.advance(10s);

    const RenewableTimeLimit tight(2500ms);
    const Duration start = clock.steady();
    EXPECT_THROW(clock.await(tight.apply(turns(tight, 3))), TimeoutError);
    EXPECT_EQ(clock.steady() - start, 6500ms);  // 2.5 s after the last turn began.
}

TEST_F(Flows, FirstSuccessOutlastsFailuresAndReportsTheFirstError)
{
    std::vector<Task<int>> attempts;
    attempts.push_back(failAfter(0s, "at once"));
    attempts.push_back(answerAfter(5s, 5));
    attempts.push_back(answerAfter(2s, 2));
    EXPECT_EQ(clock.await(firstSuccess(std::move(attempts))), 2);

    // The vector was moved from, so it is cleared to a known state before it is used again.
    attempts.clear();
    attempts.push_back(failAfter(2s, "later"));
    attempts.push_back(failAfter(1s, "sooner"));
    // "First" means first in time, not in the list: "sooner" fails at 1 s although it was added
    // second.
    EXPECT_EQ(clock.awaitError(firstSuccess(std::move(attempts))), "sooner");
    EXPECT_EQ(clock.await(firstNonNull<int>({})), std::nullopt);
}

TEST_F(Flows, SecondRouteStartsAfterTheStaggerOrOnFailureAndNeverAfterAWin)
{
    const auto secondStartsAfter = [&](Task<int> first) {
        const Stopwatch stopwatch;
        std::optional<Duration> started;
        clock.await(raceRoutes(std::move(first), 3s, [&] {
            started = stopwatch.elapsed();
            return answerAfter(1s, 2);
        }));
        // Runs far past the stagger, so a second route started after a win would show. It also
        // ends the 9 s attempt.
        clock.advance(1min);
        return started;
    };
    EXPECT_EQ(secondStartsAfter(answerAfter(2s, 1)), std::nullopt);
    EXPECT_EQ(secondStartsAfter(answerAfter(9s, 1)), 3s);
    EXPECT_EQ(secondStartsAfter(failAfter(1s, "refused")), 1s);
    EXPECT_EQ(secondStartsAfter(failAfter(0s, "refused")), 0s);
    // When both fail, the first route's error is reported, since it is the preferred route.
    EXPECT_EQ(clock.awaitError(raceRoutes(failAfter(1s, "first"), 3s, [] { return failAfter(1s, "second"); })),
              "first");
}

TEST_F(Flows, QueueRunsJobsInOrderAndSurvivesAFailure)
{
    SerialQueue queue;
    auto failing = queue.run([] { return failAfter(5s, "broken"); });
    auto next = queue.run([] { return answerAfter(1s, 1); });

    // The later job is awaited first: 5 s of failure plus 1 s of its own work make 6 s. The
    // earlier error must still be there to collect afterwards.
    EXPECT_EQ(clock.await(std::move(next)), 1);
    EXPECT_EQ(clock.steady(), 6s);
    EXPECT_EQ(clock.awaitError(std::move(failing)), "broken");
}

TEST_F(Flows, SharedWorkRunsOnceForOverlappingCallers)
{
    SharedWork<int> work;
    int starts = 0;
    const auto start = [&] { return answerAfter(1s, ++starts); };
    auto first = work.join(start);
    auto second = work.join(start);

    EXPECT_EQ(clock.await(std::move(first)), 1);
    EXPECT_EQ(clock.await(std::move(second)), 1);
    // The earlier run has ended, so its result is not reused and the counter gives 2.
    EXPECT_EQ(clock.await(work.join(start)), 2);
}

TEST_F(Flows, PageFlowStopsSilentlyWhenThePageDies)
{
    const auto flow = [](QObject* page, Task<int> work) -> Task<> {
        try {
            // The flow catches ordinary failures and would still log "resumed". The single such
            // line in the log therefore shows that neither the value nor the error due at 3 s
            // resumed a flow whose page died at 2 s.
            co_await whileAlive(page, std::move(work));
        } catch (const std::exception&) {
        }
        logLine("resumed");
    };
    auto page = std::make_unique<QObject>();
    spawn(flow(page.get(), answerAfter(1s, 1)));
    spawn(flow(page.get(), answerAfter(3s, 1)));
    spawn(flow(page.get(), failAfter(3s, "late")));
    // A spawned task has no one to take its error, so the error goes to the log after this prefix.
    spawn(failAfter(4s, "lost"), "test: ");

    clock.advance(2s);
    page.reset();
    clock.advance(2s);
    EXPECT_EQ(log.lines, QStringList({"resumed", "test: lost"}));
}

TEST_F(Flows, PeriodicTimerSurvivesAThrowAndMayBeDestroyedByItsAction)
{
    auto timer = std::make_unique<Timer>();
    int ticks = 0;
    timer->startPeriodic(1s, [&] {
        if (++ticks == 1)
            throw Error("tick");
        // The timer is destroyed while its own action runs, so it must not touch itself once the
        // action returns.
        timer.reset();
    });
    clock.advance(1min);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(log.lines, QStringList("uncaught error: tick"));
}

TEST(SystemClock, WorkerResultsAndDelaysComeBackToTheUiThread)
{
    SystemClock clock;
    QEventLoop loop;
    // The loop is a parameter because the coroutine outlives this temporary lambda. The first
    // delay also matters: `quit()` has no effect on a loop that is not running yet.
    spawn([](QEventLoop& loop) -> Task<> {
        const Stopwatch stopwatch;
        co_await delay(30ms);
        EXPECT_GE(stopwatch.elapsed(), 30ms);
        EXPECT_NE(co_await runOnWorker([] { return QThread::currentThread(); }), loop.thread());
        EXPECT_EQ((co_await failureOf(runOnWorker([] { throw Error("aside"); }))).value().text(), "aside");
        EXPECT_EQ(QThread::currentThread(), loop.thread());

        // Written by the releasing thread and read here, hence atomic. The wait below uses short
        // delays so that the event loop keeps turning.
        std::atomic<QThread*> freedOn = nullptr;
        releaseAside(std::shared_ptr<int>(new int, [&](const int* value) {
            freedOn = QThread::currentThread();
            delete value;
        }));
        while (!freedOn)
            co_await delay(1ms);
        EXPECT_NE(freedOn, loop.thread());
        loop.quit();
    }(loop));
    loop.exec();
}

// The timer is set again only for a job due sooner than the moment it is set for.
TEST(SystemClock, AJobDueSoonerThanTheTimerSetsItAgainAndACancelledOneHoldsNothingBack)
{
    SystemClock clock;
    QEventLoop loop;
    QStringList ran;
    clock.schedule(1h, [&] { ran.append("in an hour"); });
    // Due first but cancelled; it must neither run nor keep the 30 ms job from setting the timer.
    clock.cancel(clock.schedule(5ms, [&] { ran.append("cancelled"); }));
    clock.schedule(30ms, [&] {
        ran.append("soon");
        loop.quit();
    });
    // A Qt timer independent of the tested clock ends the loop, so a fault fails the test instead
    // of hanging it.
    QTimer::singleShot(20s, &loop, [&] {
        ran.append("gave up");
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(ran, QStringList("soon"));
}

TEST(SystemClock, JobsThatFallDueTogetherLetTheEventLoopTurnBetween)
{
    SystemClock clock;
    QEventLoop loop;
    constexpr int kJobs = 100;
    int jobsRun = 0;
    std::optional<int> jobsRunBeforeTheOtherEvent;
    for (int i = 0; i < kJobs; ++i) {
        clock.schedule(0ms, [&] {
            if (jobsRun == 0) {
                // Queued from the first job, this event can run only when control returns to the
                // event loop.
                QMetaObject::invokeMethod(&loop, [&] { jobsRunBeforeTheOtherEvent = jobsRun; }, Qt::QueuedConnection);
            }
            // Each job uses 2 ms of real time, so 100 jobs last at least 200 ms; the event must
            // get its turn before half of them have run.
            for (const Stopwatch busy; busy.elapsed() < 2ms;) {
            }
            if (++jobsRun == kJobs)
                loop.quit();
        });
    }
    loop.exec();
    ASSERT_TRUE(jobsRunBeforeTheOtherEvent);
    EXPECT_LT(*jobsRunBeforeTheOtherEvent, kJobs / 2);
}

}  // namespace
}  // namespace kivo
