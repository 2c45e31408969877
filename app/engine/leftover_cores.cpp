/*
 * Stops the cores that an earlier run left behind and deletes the files that name them. The path
 * functions define where those files are, and the cleanup builds its list from the same names.
 * Each file is handled on its own, so a failure with one is logged and the next still gets its
 * turn.
 */
#include "app/engine/leftover_cores.h"

#include "app/base/codecs.h"
#include "app/base/log.h"
#include "app/platform/system_tools.h"

#include <QDir>

namespace kivo {
namespace {

constexpr Duration kToolLimit = 5s;

void logFailure(const QString& error)
{
    logLine("vpn: cleanup after the previous run failed: " + error);
}

/// Windows reuses process ids.
Task<bool> isCore(Platform platform, QString pid)
{
    const QStringList arguments = {"/fi", "PID eq " + pid, "/fo", "csv", "/nh"};
    const ProcessOutput list = co_await runSystemTool(platform, kToolLimit, "tasklist", arguments);
    // The CSV format puts the name in quotes. Matching them too keeps out a longer name that
    // merely ends in xray.exe.
    co_return list.text.contains("\"xray.exe\"", Qt::CaseInsensitive);
}

Task<> killLeftoverCore(Platform platform, QString pidFile)
{
    if (!QFile::exists(pidFile))
        co_return;

    // Text that is no number becomes 0, which skips the kill but still deletes the file.
    const qint64 number = parseInteger(readTextFile(pidFile).trimmed()).value_or(0);
    const QString pid = QString::number(number);
    if (number > 0 && co_await isCore(platform, pid)) {
        logLine("vpn: stopping core left from the previous run");
        co_await runSystemTool(platform, kToolLimit, "taskkill", {"/PID", pid, "/F"});
    }
    // Comes last: if a tool throws, the file stays, and the next start can try again.
    deleteFile(pidFile);
}

}  // namespace

QString connectionPidFile(const QString& dataFolder)
{
    return dataFolder + "/xray.pid";
}

QString helperPidFile(const QString& dataFolder, qint64 pid)
{
    return dataFolder + QString("/xray-fetch-%1.pid").arg(pid);
}

QString leftoverConfigFile(const QString& dataFolder)
{
    return dataFolder + "/xray-config.json";
}

Task<> cleanupLeftovers(Platform platform, QString dataFolder, QList<qint64> ownPids)
{
    QStringList pidFiles;
    for (const QString& name : QDir(dataFolder).entryList({"xray-fetch*.pid"}, QDir::Files))
        pidFiles.append(dataFolder + u'/' + name);
    for (const qint64 pid : ownPids)
        pidFiles.removeAll(helperPidFile(dataFolder, pid));
    // Added after the exclusion, so `ownPids` does not protect the connection's core. The cleanup
    // must therefore run before this run starts one.
    pidFiles.append(connectionPidFile(dataFolder));

    for (const QString& pidFile : pidFiles) {
        if (const auto failure = co_await failureOf(killLeftoverCore(platform, pidFile)))
            logFailure(failure->text());
    }
    try {
        deleteFile(leftoverConfigFile(dataFolder));
    } catch (const FileError& error) {
        logFailure(error.text());
    }
}

}  // namespace kivo
