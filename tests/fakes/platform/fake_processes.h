#pragma once

#include "app/platform/processes.h"

namespace kivo {

/// Programs as functions of the test. One that has not been installed does not start.
class FakeProcesses final : public Processes {
public:
    /// One run of a program. It goes on until the test, or the app, ends it.
    class Run {
    public:
        Command command;
        qint64 id = 0;
        bool detached = false;

        bool running() const { return !exit_.settled(); }
        void print(const QByteArray& bytes, Process::Stream stream = Process::Stream::output) const;
        void exit(int code) const { exit_.resolve(code); }

    private:
        friend FakeProcesses;

        Process::OutputHandler onOutput_;
        Promise<int> exit_;
    };

    /// Called in the turn after the start.
    using Program = std::function<void(Run&)>;

    /// `name` is the program's file name without ".exe".
    void install(const QString& name, Program program) { programs_.insert(name, std::move(program)); }
    /// A program that prints the same and exits, every time.
    void install(const QString& name, const QByteArray& output, int exitCode = 0);
    void uninstall(const QString& name) { programs_.remove(name); }

    /// Every run of the program so far, oldest first, and those of them that have not ended.
    QList<Run*> runs(const QString& name) const;
    QList<Run*> running(const QString& name) const;

    Task<std::unique_ptr<Process>> start(Command command, Process::OutputHandler onOutput) override;
    Task<> startDetached(Command command) override;

private:
    class Handle;

    std::shared_ptr<Run> launch(const Command& command);

    QMap<QString, Program> programs_;
    QMap<QString, QList<std::shared_ptr<Run>>> runs_;
    qint64 lastId_ = 1000;
};

}  // namespace kivo
