/*
 * Implements the parts of the flow helpers that are not templates: detached flows, delays, joint
 * waits and renewable limits. Most rest on a shared `Promise` that a timer or a task settles.
 */
#include "app/base/task.h"

#include "app/base/log.h"

#include <QScopeGuard>

namespace kivo {
namespace {

// The arguments are taken by value because this flow outlives the call to `spawn`.
Task<> logFailure(Task<> task, QString prefix)
{
    try {
        co_await task;
    } catch (const Abandoned&) {
        co_return;
    } catch (...) {
        logLine(prefix + errorText(std::current_exception()));
    }
}

}  // namespace

void spawn(Task<> task, const QString& failurePrefix)
{
    static_cast<void>(logFailure(std::move(task), failurePrefix));
}

Task<> delay(Duration duration)
{
    const Promise<> passed;
    Clock::current().schedule(duration, [passed] { passed.resolve(); });
    return passed.wait();
}

Task<> whenAll(std::vector<Task<>> tasks)
{
    std::optional<Failure> first;
    for (auto& task : tasks) {
        const auto failure = co_await failureOf(std::move(task));
        // Keeps the failure that comes first in the list, not in time.
        first = first ? first : failure;
    }
    if (first)
        first->rethrow();
}

TimeoutError timeoutAfter(Duration limit)
{
    return TimeoutError(QString("timed out after %1 s").arg(std::chrono::duration<double>(limit).count()));
}

RenewableTimeLimit::RenewableTimeLimit(Duration limit) : state_(std::make_shared<State>())
{
    state_->limit = limit;
}

void RenewableTimeLimit::renew() const
{
    if (state_->outcome.settled())
        return;
    // The state owns the timer, so the callback takes a plain pointer; a shared one would let the
    // state hold itself.
    state_->timer.startOnce(state_->limit,
                            [state = state_.get()] { state->outcome.reject(timeoutAfter(state->limit)); });
}

Task<> RenewableTimeLimit::apply(Task<> task) const
{
    // The flow holds the state itself, since this object may be gone before the wait ends.
    const std::shared_ptr<State> state = state_;
    renew();
    state->outcome.follow(std::move(task));
    const auto stop = qScopeGuard([&] { state->timer.stop(); });
    co_await state->outcome.wait();
}

}  // namespace kivo
