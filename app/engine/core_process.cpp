#include "app/engine/core_process.h"

#include "app/engine/leftover_cores.h"
#include "app/model/errors.h"

#include <QDir>

namespace kivo {
namespace {

constexpr qsizetype kLinesKept = 8;
constexpr Duration kExitLimit = 3s;

Task<std::optional<int>> exitCodeOf(const Process& process)
{
    co_return co_await process.exited();
}

}  // namespace

QString requireCoreProgram(const Folders& folders)
{
    const QString path = folders.core() + "/xray.exe";
    if (!QFile::exists(path))
        throw VpnError(i18n::trArgs("Не найдено ядро: {path}", {{"path", QDir::toNativeSeparators(path)}}));
    return path;
}

Task<std::unique_ptr<CoreProcess>> CoreProcess::start(Context context, QByteArray document, Role role)
{
    Command command{.program = requireCoreProgram(context.folders),
                    .arguments = {"run", "-c", "stdin:"},
                    .environment = {{"XRAY_LOCATION_ASSET", QDir::toNativeSeparators(context.folders.core())}},
                    .input = std::move(document)};
    std::unique_ptr<CoreProcess> core(new CoreProcess);
    core->process_ = co_await context.platform.processes.start(
        std::move(command), std::bind_front(&CoreProcess::collectOutput, core.get()));
    core->startOutcome_.follow(exitCodeOf(*core->process_));

    const qint64 id = core->id();
    QString& pidFile = core->pidFile_;
    pidFile = role == Role::helper ? helperPidFile(context.folders.data, id) : connectionPidFile(context.folders.data);
    try {
        writeFile(pidFile, QByteArray::number(id));
    } catch (const FileError&) {
        pidFile.clear();  // It matters only after a crash, and is no reason to refuse a connection.
    }
    co_return core;
}

void CoreProcess::collectOutput(Process::Stream stream, const QByteArray& bytes)
{
    if (startOutcome_.settled())
        return;
    QByteArray& unfinished = unfinishedLines_[stream == Process::Stream::error];
    QByteArrayList lines = (unfinished + bytes).split('\n');
    unfinished = lines.takeLast();

    for (const QByteArray& line : lines) {
        lastLines_.append(QString::fromUtf8(line).trimmed());
        if (lastLines_.size() > kLinesKept)
            lastLines_.removeFirst();
        if (line.contains("started"))
            startOutcome_.resolve(std::nullopt);
    }
}

Task<std::optional<int>> CoreProcess::earlyExit(Duration limit, QString timeoutText) const
{
    try {
        co_return co_await withTimeLimit(startOutcome_.wait(), limit);
    } catch (const TimeoutError&) {
        throw VpnError(timeoutText);
    }
}

QStringList CoreProcess::lastLines() const
{
    QStringList lines = lastLines_;
    for (const QByteArray& unfinished : unfinishedLines_) {
        if (!unfinished.isEmpty())
            lines.append(QString::fromUtf8(unfinished));
    }
    return lines;
}

void CoreProcess::kill()
{
    if (process_ && running())
        process_->kill();
    if (!pidFile_.isEmpty())
        deleteQuietly(std::exchange(pidFile_, {}));
}

Task<> CoreProcess::stop()
{
    kill();
    co_await failureOf(withTimeLimit(process_->exited(), kExitLimit));
}

}  // namespace kivo
