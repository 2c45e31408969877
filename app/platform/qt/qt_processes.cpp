#include "app/platform/qt/qt_processes.h"

#include "app/platform/files.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

namespace kivo {
namespace {

std::atomic<QObject*> madeHome = nullptr;

/// An object on the thread where child processes are made and watched. Making one holds the calling thread until the
/// system has it running, 30 to 70 ms under Wine: on the UI thread that held the window every few seconds. Made on
/// first use and kept for the process, as a thread cannot be joined safely while the module unloads.
QObject* processHome()
{
    static QObject* const home = [] {
        auto* thread = new QThread;  // Never destroyed: see above.
        thread->setObjectName("processes");
        auto* object = new QObject;
        object->moveToThread(thread);
        thread->start();
        madeHome = object;
        return object;
    }();
    return home;
}

void prepare(QProcess& process, const Command& command)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : command.environment.asKeyValueRange())
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setProgram(command.program);
    process.setArguments(command.arguments);
}

ProcessError startFailure(const QString& program, const QString& reason)
{
    return ProcessError(baseName(program) + ": " + reason);
}

/// A child process for the UI thread whose QProcess lives on the processes' thread. Commands go there in order, and
/// what happens there comes back in order.
class QtProcess final : public Process {
public:
    explicit QtProcess(OutputHandler onOutput) : onOutput_(std::move(onOutput)), line_(std::make_shared<Line>(this)) {}

    ~QtProcess() override
    {
        line_->front = nullptr;
        line_->post([](Line& line) {
            QProcess* process = line.process.release();
            if (!process)
                return;
            process->disconnect();
            if (process->state() == QProcess::NotRunning) {
                delete process;
                return;
            }
            // Deleting a running QProcess would block until it has ended.
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->kill();
        });
    }

    /// Fails with ProcessError.
    Task<> start(Command command)
    {
        line_->post([command = std::move(command)](Line& line) { line.start(command); });
        id_ = co_await started_.wait();
    }

    qint64 id() const override { return id_; }
    bool running() const override { return !exit_.settled(); }
    Task<int> exited() const override { return exit_.wait(); }

    void kill() override
    {
        line_->post([](Line& line) {
            if (line.process)
                line.process->kill();
        });
    }

private:
    /// What both threads share: `front` is used on the UI thread only, `process` on the processes' thread only.
    struct Line : std::enable_shared_from_this<Line> {
        explicit Line(QtProcess* front) : front(front) {}

        void post(std::function<void(Line&)> job)
        {
            QMetaObject::invokeMethod(
                processHome(), [line = shared_from_this(), job = std::move(job)] { job(*line); }, Qt::QueuedConnection);
        }

        /// From the processes' thread: runs the job on the UI thread, unless the front has gone by then.
        void tell(std::function<void(QtProcess&)> event)
        {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [line = shared_from_this(), event = std::move(event)] {
                    if (line->front)
                        event(*line->front);
                },
                Qt::QueuedConnection);
        }

        /// On the processes' thread.
        void start(const Command& command)
        {
            process.reset(new QProcess(processHome()));  // Its child, so that the app's end finds it.
            QProcess* raw = process.get();
            prepare(*raw, command);
            QObject::connect(raw, &QProcess::started, [this, raw, input = command.input] {
                tell([id = raw->processId()](QtProcess& front) { front.started_.resolve(id); });
                raw->write(input);
                raw->closeWriteChannel();
            });
            QObject::connect(raw, &QProcess::errorOccurred, [this, raw, program = command.program](auto error) {
                if (error == QProcess::FailedToStart) {
                    tell([failure = startFailure(program, raw->errorString())](QtProcess& front) {
                        front.started_.reject(failure);
                    });
                }
            });
            QObject::connect(raw, &QProcess::readyReadStandardOutput, [this, raw] {
                tell([bytes = raw->readAllStandardOutput()](QtProcess& front) { front.hand(Stream::output, bytes); });
            });
            QObject::connect(raw, &QProcess::readyReadStandardError, [this, raw] {
                tell([bytes = raw->readAllStandardError()](QtProcess& front) { front.hand(Stream::error, bytes); });
            });
            QObject::connect(raw, &QProcess::finished,
                             [this](int code) { tell([code](QtProcess& front) { front.exit_.resolve(code); }); });
            raw->start();
        }

        QtProcess* front;
        std::unique_ptr<QProcess> process;
    };

    void hand(Stream stream, const QByteArray& bytes) const
    {
        if (onOutput_)
            onOutput_(stream, bytes);
    }

    OutputHandler onOutput_;
    std::shared_ptr<Line> line_;
    Promise<qint64> started_;
    Promise<int> exit_;
    qint64 id_ = 0;
};

}  // namespace

Task<std::unique_ptr<Process>> QtProcesses::start(Command command, Process::OutputHandler onOutput)
{
    auto process = std::make_unique<QtProcess>(std::move(onOutput));
    co_await process->start(std::move(command));
    co_return process;
}

void QtProcesses::endEveryChild()
{
    QObject* const home = madeHome;
    if (!home)
        return;
    // After what was asked of the thread before, as a helper core's kill or its start that was under way.
    const auto ended = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(home, [home, ended] {
        for (QProcess* process : home->findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
            if (process->state() != QProcess::NotRunning)
                process->kill();
        }
        ended->release();
    });
    ended->tryAcquire(1, 2000);  // A thread that does not answer leaves the app to end all the same.
}

Task<> QtProcesses::startDetached(Command command)
{
    // Aside, as any other start: making a process holds the thread that asks.
    co_await runOnWorker([command = std::move(command)] {
        QProcess process;
        prepare(process, command);
        if (!process.startDetached())
            throw startFailure(command.program, process.errorString());
    });
}

}  // namespace kivo
