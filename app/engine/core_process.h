#pragma once

#include "app/core/context.h"

#include <array>

namespace kivo {

/// The core's program file. Throws VpnError when it is missing.
QString requireCoreProgram(const Folders& folders);

/// A core that the app runs itself, with the file by which the next start finds it after a crash. The document goes to
/// its standard input and never touches the disk. Destroying the object kills the core.
class CoreProcess {
public:
    enum class Role { connection, helper };

    /// Fails with VpnError or ProcessError.
    static Task<std::unique_ptr<CoreProcess>> start(Context context, QByteArray document, Role role);
    CoreProcess(const CoreProcess&) = delete;
    CoreProcess& operator=(const CoreProcess&) = delete;
    ~CoreProcess() { kill(); }

    /// Waits until the core says that it has started, and gives none; or until it ends before that, and gives its exit
    /// code. Fails with VpnError of the given text after the limit.
    Task<std::optional<int>> earlyExit(Duration limit, QString timeoutText) const;
    /// The last few lines that it printed while starting.
    QStringList lastLines() const;

    qint64 id() const { return process_->id(); }
    bool running() const { return process_->running(); }

    void kill();
    /// Kills it, and waits up to 3 s for its end, which frees its ports.
    Task<> stop();

private:
    CoreProcess() = default;
    void collectOutput(Process::Stream stream, const QByteArray& bytes);

    Promise<std::optional<int>> startOutcome_;
    std::array<QByteArray, 2> unfinishedLines_;  ///< By stream.
    QStringList lastLines_;
    std::unique_ptr<Process> process_;
    QString pidFile_;
};

}  // namespace kivo
