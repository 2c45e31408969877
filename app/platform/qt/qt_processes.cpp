#include "app/platform/qt/qt_processes.h"

#include "app/platform/files.h"

#include <QProcess>

namespace kivo {
namespace {

void prepare(QProcess& process, const Command& command)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : command.environment.asKeyValueRange())
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setProgram(command.program);
    process.setArguments(command.arguments);
}

ProcessError startFailure(const Command& command, const QProcess& process)
{
    return ProcessError(baseName(command.program) + ": " + process.errorString());
}

class QtProcess final : public Process {
public:
    QtProcess(const Command& command, const OutputHandler& onOutput)
    {
        QProcess* process = process_.get();
        prepare(*process, command);
        process->start();
        // Windows starts a program within the call, so its failure is known here.
        if (process->state() == QProcess::NotRunning)
            throw startFailure(command, *process);
        id_ = process->processId();
        process->write(command.input);
        process->closeWriteChannel();

        QObject::connect(process, &QProcess::readyReadStandardOutput, &listener_,
                         [process, onOutput] { onOutput(Stream::output, process->readAllStandardOutput()); });
        QObject::connect(process, &QProcess::readyReadStandardError, &listener_,
                         [process, onOutput] { onOutput(Stream::error, process->readAllStandardError()); });
        QObject::connect(process, &QProcess::finished, [exit = exit_](int code) { exit.resolve(code); });
    }

    ~QtProcess() override
    {
        // Deleting a running QProcess would block until it has ended, so it sees to that by itself.
        QProcess* process = process_.release();
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
            return;
        }
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
    }

    qint64 id() const override { return id_; }
    bool running() const override { return !exit_.settled(); }
    Task<int> exited() const override { return exit_.wait(); }
    void kill() override { process_->kill(); }

private:
    std::unique_ptr<QProcess> process_ = std::make_unique<QProcess>();
    QObject listener_;
    Promise<int> exit_;
    qint64 id_ = 0;
};

}  // namespace

std::unique_ptr<Process> QtProcesses::start(const Command& command, Process::OutputHandler onOutput)
{
    return std::make_unique<QtProcess>(command, onOutput);
}

void QtProcesses::startDetached(const Command& command)
{
    QProcess process;
    prepare(process, command);
    if (!process.startDetached())
        throw startFailure(command, process);
}

}  // namespace kivo
