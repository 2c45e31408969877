/*
 * Runs functions of the test in place of real programs. A start looks the program up by name,
 * records a run and schedules its function on the current clock instead of calling it at once. The
 * run is shared by the list kept here, the handle and the scheduled call, so a test can still
 * inspect it after the app has dropped the handle.
 */
#include "tests/fakes/platform/fake_processes.h"

#include "app/platform/files.h"

namespace kivo {

class FakeProcesses::Handle final : public Process {
public:
    Handle(std::shared_ptr<Run> run, OutputHandler onOutput) : run_(std::move(run))
    {
        run_->onOutput_ = std::move(onOutput);
    }

    ~Handle() override
    {
        // The handler goes first, so that nothing the exit sets off can still print into an owner
        // that is going away.
        run_->onOutput_ = {};
        kill();
    }

    qint64 id() const override { return run_->id; }
    bool running() const override { return run_->running(); }
    Task<int> exited() const override { return run_->exit_.wait(); }
    void kill() override { run_->exit(-1); }

private:
    std::shared_ptr<Run> run_;
};

void FakeProcesses::Run::print(const QByteArray& bytes, Process::Stream stream) const
{
    // The copy keeps the handler alive through its own call, even if that call destroys the handle
    // and so clears `onOutput_`. Output after the exit is dropped.
    if (const auto handler = onOutput_; handler && running())
        handler(stream, bytes);
}

void FakeProcesses::install(const QString& name, const QByteArray& output, int exitCode)
{
    install(name, [=](Run& run) {
        run.print(output);
        run.exit(exitCode);
    });
}

QList<FakeProcesses::Run*> FakeProcesses::runs(const QString& name) const
{
    QList<Run*> all;
    for (const auto& run : runs_.value(name))
        all.append(run.get());
    return all;
}

QList<FakeProcesses::Run*> FakeProcesses::running(const QString& name) const
{
    QList<Run*> alive = runs(name);
    alive.removeIf([](const Run* run) { return !run->running(); });
    return alive;
}

Task<std::unique_ptr<Process>> FakeProcesses::start(Command command, Process::OutputHandler onOutput)
{
    co_return std::make_unique<Handle>(launch(command), std::move(onOutput));
}

Task<> FakeProcesses::startDetached(Command command)
{
    // With no handle there is no output handler, and nothing here kills the run when the caller
    // goes.
    launch(command)->detached = true;
    co_return;
}

std::shared_ptr<FakeProcesses::Run> FakeProcesses::launch(const Command& command)
{
    const QString name = baseName(command.program).remove(".exe");
    // A copy, so a later uninstall() or install() does not change a run that is already scheduled.
    const Program program = programs_.value(name);
    if (!program)
        throw ProcessError(name + ": no such program");

    const auto run = std::make_shared<Run>();
    run->command = command;
    run->id = ++lastId_;
    runs_[name].append(run);
    Clock::current().schedule(0ms, [run, program] {
        // A run that was killed before its turn never calls its program.
        if (run->running())
            program(*run);
    });
    return run;
}

}  // namespace kivo
