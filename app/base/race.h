#pragma once

#include "app/base/task.h"

#include <QScopeGuard>

#include <functional>
#include <vector>

// Several flows at once. Losers are not stopped: they run to their end, and their values are destroyed.

namespace kivo {

/// Collects attempts, which may join while it runs. The first success wins; when the last running attempt fails,
/// the race fails with the first error.
template <typename T>
class Race {
public:
    void add(Task<T> attempt) const
    {
        ++state_->running;
        spawn(run(std::move(attempt), state_));
    }

    bool decided() const { return state_->outcome.settled(); }
    Task<T> winner() const { return state_->outcome.wait(); }

private:
    struct State {
        Promise<T> outcome;
        std::exception_ptr firstError;
        int running = 0;
    };

    static Task<> run(Task<T> attempt, std::shared_ptr<State> state)
    {
        try {
            state->outcome.resolve(co_await attempt);
            co_return;
        } catch (...) {
            if (!state->firstError)
                state->firstError = std::current_exception();
        }
        co_await delay(0ms);  // An attempt that fails at once must not end the race before the others have joined.
        if (--state->running == 0)
            state->outcome.reject(state->firstError);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

/// The first value among the attempts; when all fail, the first error.
template <typename T>
Task<T> firstSuccess(std::vector<Task<T>> attempts)
{
    if (attempts.empty())
        throw Error("nothing to try");
    const Race<T> race;
    for (auto& attempt : attempts)
        race.add(std::move(attempt));
    co_return co_await race.winner();
}

/// The task's value; none becomes a failure, so that the task can take part in a race.
template <typename T>
Task<T> required(Task<std::optional<T>> task)
{
    auto value = co_await task;
    if (!value)
        throw Error("no answer");
    co_return std::move(*value);
}

/// The first value other than none. Failures count as none.
template <typename T>
Task<std::optional<T>> firstNonNull(std::vector<Task<std::optional<T>>> attempts)
{
    std::vector<Task<T>> answers;
    answers.reserve(attempts.size());
    for (auto& attempt : attempts)
        answers.push_back(required(std::move(attempt)));
    return orNone(firstSuccess(std::move(answers)));
}

/// Gives `first` a head start: `second` begins after the stagger, or as soon as `first` fails, and never when `first`
/// has won by then. The first success wins; when both fail, the first error.
template <typename T>
Task<T> raceRoutes(Task<T> first, Duration stagger, std::type_identity_t<std::function<Task<T>()>> second)
{
    const Race<T> race;
    const Promise<> headStartOver;
    race.add([](Task<T> attempt, Promise<> failed) -> Task<T> {
        try {
            co_return co_await attempt;
        } catch (...) {
            failed.resolve();
            throw;
        }
    }(std::move(first), headStartOver));
    race.add([](Race<T> self, Promise<> turn, std::function<Task<T>()> start) -> Task<T> {
        co_await turn.wait();
        if (self.decided())
            throw Abandoned{};
        co_return co_await start();
    }(race, headStartOver, std::move(second)));

    Timer timer;
    timer.startOnce(stagger, [headStartOver] { headStartOver.resolve(); });
    const auto releaseSecond = qScopeGuard([&] { headStartOver.resolve(); });
    co_return co_await race.winner();
}

}  // namespace kivo
