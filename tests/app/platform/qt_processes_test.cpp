// Real child processes: made on a thread of their own, reporting to the UI thread.

#include "app/base/system_clock.h"
#include "app/platform/qt/qt_processes.h"

#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <pthread.h>

#include <csignal>

namespace kivo {
namespace {

struct Ended {
    QByteArray output;
    QByteArray errors;
    int exitCode = -1;
    bool reportedOffTheUiThread = false;
};

Task<Ended> runToTheEnd(Processes& processes, Command command)
{
    Ended run;
    QThread* const uiThread = QThread::currentThread();
    const auto process =
        co_await processes.start(std::move(command), [&](Process::Stream stream, const QByteArray& bytes) {
            run.reportedOffTheUiThread |= QThread::currentThread() != uiThread;
            (stream == Process::Stream::output ? run.output : run.errors) += bytes;
        });
    run.exitCode = co_await process->exited();
    run.reportedOffTheUiThread |= QThread::currentThread() != uiThread;
    co_return run;
}

/// Turns the event loop until the flow has ended.
void turnUntilDone(const std::function<Task<>()>& flow)
{
    const SystemClock clock;
    QEventLoop loop;
    spawn([](std::function<Task<>()> flow, QEventLoop& loop) -> Task<> {
        co_await failureOf(flow());
        loop.quit();
    }(flow, loop));
    loop.exec();
}

/// The processors that a program may run on, as it inherits them from the thread that made it.
QByteArray allowedProcessors(const QByteArray& status)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("Cpus_allowed_list:"))
            return line.mid(line.indexOf(':') + 1).trimmed();
    }
    return "?";
}

// Making a process holds the thread that makes it for tens of milliseconds under Wine. A program tells whose child it
// is by the processors that it may run on: the UI thread is held to one here, and the processes' thread is not.
TEST(QtProcesses, AProgramIsMadeOffTheUiThreadAndTellsItsOutputAndExitThere)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one processor";
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;

    QtProcesses processes;
    Ended run;
    turnUntilDone([&]() -> Task<> {
        co_await runToTheEnd(processes, {"/bin/true"});  // The processes' thread is made before the UI thread is held.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        sched_setaffinity(0, sizeof one, &one);
        run = co_await runToTheEnd(
            processes, {"/bin/sh",
                        {"-c", "read line; grep Cpus_allowed_list /proc/self/status; echo $line >&2; exit 3"},
                        {},
                        "in\n"});
        sched_setaffinity(0, sizeof all, &all);
    });

    EXPECT_NE(allowedProcessors(run.output), QByteArray::number(first)) << run.output.constData();
    EXPECT_NE(allowedProcessors(run.output), "?");
    EXPECT_EQ(run.errors, "in\n");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(run.reportedOffTheUiThread);
}

TEST(QtProcesses, AProgramThatCannotBeMadeFailsItsStartAndOneKilledEnds)
{
    QtProcesses processes;
    QStringList failures;
    std::optional<int> killed;
    turnUntilDone([&]() -> Task<> {
        for (auto failure : {co_await failureOf(processes.start({"/nowhere/tool"}, {})),
                             co_await failureOf(processes.startDetached({"/nowhere/tool"}))})
            failures.append(failure ? failure->text() : "started");
        const auto sleeping = co_await processes.start({"/bin/sleep", {"60"}}, {});
        sleeping->kill();
        killed = co_await sleeping->exited();
        EXPECT_FALSE(sleeping->running());
    });
    EXPECT_EQ(failures.size(), 2);
    for (const QString& failure : failures)
        EXPECT_TRUE(failure.startsWith("tool: ")) << failure.toStdString();
    EXPECT_TRUE(killed.has_value());
}

/// The state letter of a process in /proc, or none when it is gone.
std::optional<char> stateOf(qint64 id)
{
    QFile status(QString("/proc/%1/stat").arg(id));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A process reaped between the open and the read gives an empty file.
    const QByteArray line = status.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    if (state < 2 || state >= line.size())
        return std::nullopt;
    return line.at(state);
}

TEST(QtProcesses, AChildStillRunningWhenTheAppEndsEndsWithIt)
{
    QtProcesses processes;
    std::unique_ptr<Process> sleeping;
    turnUntilDone([&]() -> Task<> { sleeping = co_await processes.start({"/bin/sleep", {"60"}}, {}); });
    ASSERT_NE(stateOf(sleeping->id()).value_or('Z'), 'Z');
    QtProcesses::endEveryChild();
    // Killed, as the kill reaches it: dead, and reaped by its parent in time.
    std::optional<char> state = stateOf(sleeping->id());
    for (int wait = 0; wait < 100 && state && *state != 'Z'; ++wait) {
        QThread::msleep(10);
        state = stateOf(sleeping->id());
    }
    EXPECT_TRUE(!state || *state == 'Z') << *state;
}

}  // namespace
}  // namespace kivo
