#pragma once

#include "app/base/task.h"

#include <QScopeGuard>

// Keeping overlapping flows in order.

namespace kivo {

/// Runs jobs one at a time, in the order of the calls. A failure reaches its own caller and stops no later job.
/// A job must not await another job of the same queue.
class SerialQueue {
public:
    SerialQueue() { last_.resolve(); }

    /// `job` gives a Task. It is kept until that task has ended, so the task may refer to what `job` captures.
    template <typename Job>
    std::invoke_result_t<Job&> run(Job job)
    {
        const Promise<> finished;
        const auto previous = std::exchange(last_, finished);
        const auto releaseNext = qScopeGuard([&] { finished.resolve(); });
        co_await previous.wait();
        co_return co_await job();
    }

private:
    Promise<> last_;
};

/// Work that callers share: whoever comes while it runs gets the running one's outcome.
template <typename T = void>
class SharedWork {
public:
    /// `start` gives a Task<T> and is called only when nothing runs.
    template <typename Start>
    Task<T> join(Start&& start)
    {
        if (running())
            return outcome_->wait();
        const Promise<T> outcome = outcome_.emplace();
        outcome.follow(start());
        return outcome.wait();
    }

    bool running() const { return outcome_ && !outcome_->settled(); }

private:
    std::optional<Promise<T>> outcome_;
};

/// Tells a long flow that a newer request has taken its place, so that it stops at its next step.
class Generation {
public:
    class Ticket {
    public:
        /// Also true once the generation's owner is gone.
        bool superseded() const { return generation_.expired(); }

        /// Unwinds the flow with `Abandoned` once it is superseded: for the step that must not be taken then, such as
        /// a request on behalf of what the user has left.
        void ensureCurrent() const
        {
            if (superseded())
                throw Abandoned{};
        }

        /// One wait of the flow that holds the ticket: it unwinds with `Abandoned` if it was superseded meanwhile.
        template <typename T>
        Task<T> step(Task<T> task) const
        {
            return whileWanted([ticket = *this] { return !ticket.superseded(); }, std::move(task));
        }

    private:
        friend Generation;
        std::weak_ptr<const void> generation_;
    };

    Ticket current() const
    {
        Ticket ticket;
        ticket.generation_ = token_;
        return ticket;
    }

    /// Supersedes every earlier ticket and gives the new one.
    Ticket advance()
    {
        token_ = std::make_shared<char>();
        return current();
    }

private:
    std::shared_ptr<const void> token_ = std::make_shared<char>();
};

}  // namespace kivo
