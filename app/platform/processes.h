#pragma once

#include "app/base/task.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

namespace kivo {

/// A program could not be started.
class ProcessError : public Error {
public:
    using Error::Error;
};

struct Command {
    QString program;  ///< A full path: the search path is never used.
    QStringList arguments;
    QMap<QString, QString> environment;  ///< Added to the app's own.
    QByteArray input;                    ///< Written to the standard input, which is then closed.
};

/// A child process without a window. Destroying the object kills it.
class Process {
public:
    enum class Stream { output, error };
    using OutputHandler = std::function<void(Stream, const QByteArray&)>;

    virtual ~Process() = default;

    virtual qint64 id() const = 0;
    virtual bool running() const = 0;
    /// The exit code, after the last output has been handed over.
    virtual Task<int> exited() const = 0;
    /// Does not wait for the end.
    virtual void kill() = 0;
};

class Processes {
public:
    virtual ~Processes() = default;

    /// Gives the process once it runs, or fails with ProcessError. Making a process holds the thread that makes it for
    /// tens of milliseconds under Wine, so that is not the UI thread. The handler is called in later turns, and only
    /// while the Process object lives.
    virtual Task<std::unique_ptr<Process>> start(Command command, Process::OutputHandler onOutput) = 0;
    /// Starts a program that outlives the app; it gets no input. Fails with ProcessError.
    virtual Task<> startDetached(Command command) = 0;
};

}  // namespace kivo
