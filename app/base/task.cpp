#include "app/base/task.h"

#include "app/base/log.h"

namespace kivo {
namespace {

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
        first = first ? first : failure;
    }
    if (first)
        first->rethrow();
}

TimeoutError timeoutAfter(Duration limit)
{
    return TimeoutError(QString("timed out after %1 s").arg(std::chrono::duration<double>(limit).count()));
}

}  // namespace kivo
