#pragma once

#include "app/base/task.h"

namespace kivo {

/// A clock that moves only when the test says so. Work meant for a worker thread runs in line, in a later turn.
class FakeClock final : public Clock {
public:
    /// 2025-06-16 12:00 UTC, a Monday.
    static constexpr Time kStart{1'750'075'200s};

    ~FakeClock() override { dropJobs(); }

    Time now() const override { return kStart + elapsed_ + wallOffset_; }
    Duration steady() const override { return elapsed_; }
    void runAside(Job work, Job done) override;

    /// Runs everything that is due without moving the time.
    void settle();
    /// Moves the time, running each job at its own moment.
    void advance(Duration duration);
    /// Moves the wall clock alone, as a sleep of the computer does.
    void jump(Duration duration) { wallOffset_ += duration; }

    /// Moves the time until the condition holds; false when it still does not after the limit.
    bool advanceUntil(const std::function<bool()>& condition, Duration limit = 1h);

    /// Moves the time until the task has ended, and gives its value or throws its error.
    template <typename T>
    T await(Task<T> task)
    {
        std::optional<typename Promise<T>::Value> value;
        std::exception_ptr error;
        if (!advanceUntil([&] { return task.isReady(); }))
            throw std::logic_error("the task never ended");
        spawn([](Task<T> ended, auto& value, std::exception_ptr& error) -> Task<> {
            try {
                if constexpr (std::is_void_v<T>)
                    co_await ended;
                else
                    value.emplace(co_await ended);
            } catch (...) {
                error = std::current_exception();
            }
        }(std::move(task), value, error));
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*value);
    }

    /// The text of the error with which the task ends, or "no error".
    template <typename T>
    QString awaitError(Task<T> task)
    {
        const auto failure = await(failureOf(std::move(task)));
        return failure ? failure->text() : "no error";
    }

private:
    Duration elapsed_{};
    Duration wallOffset_{};
};

}  // namespace kivo
