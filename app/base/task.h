#pragma once

#include "app/base/clock.h"
#include "app/base/error.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace kivo {

/// A flow: it starts at once, runs on the UI thread, and goes on even when nobody awaits it.
/// Await it or hand it to `spawn`, so that its failure is never lost.
template <typename T = void>
class [[nodiscard]] Task : public QCoro::Task<T> {
public:
    Task(QCoro::Task<T>&& task) noexcept : QCoro::Task<T>(std::move(task)) {}  // NOLINT(google-explicit-constructor)
};

/// Unwinds a flow that nobody wants (see `whileWanted`). Not a std::exception, so no ordinary handler stops it.
struct Abandoned {};

/// A result that is settled once and that any number of flows await. Copies share it. Waiters resume in a later
/// turn, never inside `resolve`. A move-only value goes to the first waiter.
template <typename T = void>
class Promise {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool settled() const { return state_->value || state_->error; }

    /// Both do nothing once the promise is settled.
    void resolve(Value value = {}) const
    {
        if (!settled()) {
            state_->value.emplace(std::move(value));
            wakeWaiters();
        }
    }

    void reject(std::exception_ptr error) const
    {
        if (!settled()) {
            state_->error = std::move(error);
            wakeWaiters();
        }
    }

    template <std::derived_from<std::exception> E>
    void reject(E error) const
    {
        reject(std::make_exception_ptr(std::move(error)));
    }

    /// Settles the promise as the task ends. A value that comes too late is destroyed.
    void follow(Task<T> task) const { static_cast<void>(forward(std::move(task), *this)); }

    Task<T> wait() const { return waitFor(*this); }

private:
    struct State {
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Settled {
        const Promise& promise;

        bool await_ready() const noexcept { return promise.settled(); }
        void await_suspend(std::coroutine_handle<> waiter) const { promise.state_->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    static Task<T> waitFor(Promise promise)
    {
        co_await Settled{promise};
        if (promise.state_->error)
            std::rethrow_exception(promise.state_->error);
        if constexpr (std::is_void_v<T>)
            co_return;
        else if constexpr (std::is_copy_constructible_v<T>)
            co_return T(*promise.state_->value);
        else
            co_return std::move(*promise.state_->value);
    }

    static Task<> forward(Task<T> task, Promise promise)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                promise.resolve();
            } else {
                promise.resolve(co_await task);
            }
        } catch (...) {
            promise.reject(std::current_exception());
        }
    }

    void wakeWaiters() const
    {
        if (!Clock::exists())
            return;  // The process is ending.
        for (const auto waiter : state_->waiters)
            Clock::current().schedule(0ms, [waiter] { waiter.resume(); });
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

/// Lets a flow run on by itself. Its failure is logged: the prefix, then the error's text.
void spawn(Task<> task, const QString& failurePrefix = "uncaught error: ");

/// The same for a flow whose value nobody needs.
template <typename T>
void spawn(Task<T> task, const QString& failurePrefix = "uncaught error: ")
{
    spawn([](Task<T> work) -> Task<> { co_await work; }(std::move(task)), failurePrefix);
}

Task<> delay(Duration duration);

/// The error with which a wait ends after `limit`.
TimeoutError timeoutAfter(Duration limit);

/// The task's outcome, or after the limit a `TimeoutError`: the given one, or a plain one. The limit abandons the wait,
/// not the work, so the work must own its state.
template <typename T>
Task<T> withTimeLimit(Task<T> task, Duration limit, std::optional<TimeoutError> error = {})
{
    const Promise<T> outcome;
    Timer timer;
    timer.startOnce(limit, [&] { outcome.reject(error.value_or(timeoutAfter(limit))); });
    outcome.follow(std::move(task));
    co_return co_await outcome.wait();
}

/// A time limit for work that goes in turns, such as requests that wait for their turn: it runs out once `limit` has
/// passed since the work began or since the last `renew`, whichever is later, so that the wait for a turn does not
/// count. Copies share it; a renewal after the work has ended does nothing.
class RenewableTimeLimit {
public:
    explicit RenewableTimeLimit(Duration limit);

    void renew() const;
    /// Once only. As `withTimeLimit`: the limit abandons the wait, not the work.
    Task<> apply(Task<> task) const;

private:
    struct State {
        Duration limit{};
        Promise<> outcome;
        Timer timer;
    };
    std::shared_ptr<State> state_;
};

/// Waits until every task has ended, then passes on the first one's failure, if any.
Task<> whenAll(std::vector<Task<>> tasks);

/// The task's value, or none when it fails. An optional value is not wrapped again.
template <typename T, typename Result = decltype(std::optional(std::declval<T>()))>
Task<Result> orNone(Task<T> task)
{
    try {
        co_return Result(co_await task);
    } catch (const std::exception&) {
        co_return Result();
    }
}

/// The task's error, or none when it succeeds: for clean-up that must await, which a catch block cannot.
template <typename T>
Task<std::optional<Failure>> failureOf(Task<T> task)
{
    try {
        co_await task;
        co_return std::nullopt;
    } catch (const std::exception&) {
        co_return Failure{std::current_exception()};
    }
}

/// Runs a blocking function on a worker thread. It must touch nothing that the UI thread uses, the log included.
template <typename Function, typename T = std::invoke_result_t<Function&>>
Task<T> runOnWorker(Function function)
{
    const Promise<> finished;
    std::optional<typename Promise<T>::Value> value;
    std::exception_ptr error;
    const auto work = [&] {
        try {
            if constexpr (std::is_void_v<T>)
                function();
            else
                value.emplace(function());
        } catch (...) {
            error = std::current_exception();
        }
    };
    Clock::current().runAside(work, [finished] { finished.resolve(); });
    co_await finished.wait();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*value);
}

/// Frees what the values hold on a worker thread: a container of thousands of entries takes a while to free, and the UI
/// thread need not wait for it. Only what the values alone hold is freed there; what they share lives on.
template <typename... Values>
void releaseAside(Values... values)
{
    spawn(runOnWorker(
        [held = std::make_shared<std::tuple<Values...>>(std::move(values)...)]() mutable { held.reset(); }));
}

/// The task's outcome if `wanted` still holds when it comes, else `Abandoned` unwinds the awaiting flow, which `spawn`
/// ends silently. The task itself runs to its end.
template <typename T>
Task<T> whileWanted(std::function<bool()> wanted, Task<T> task)
{
    const Promise<T> outcome;
    outcome.follow(std::move(task));
    try {
        if constexpr (std::is_void_v<T>) {
            co_await outcome.wait();
            if (wanted())
                co_return;
        } else {
            T value = co_await outcome.wait();
            if (wanted())
                co_return std::move(value);
        }
    } catch (...) {
        if (wanted())
            throw;
    }
    throw Abandoned{};
}

/// How a page awaits: `whileWanted` for as long as `owner` lives. Scope guards in such a flow must not touch the owner.
template <typename T>
Task<T> whileAlive(const QObject* owner, Task<T> task)
{
    return whileWanted([alive = QPointer<const QObject>(owner)] { return !alive.isNull(); }, std::move(task));
}

}  // namespace kivo
