#pragma once

#include "app/platform/platform.h"

// Running Windows' own programs.

namespace kivo {

struct ProcessOutput {
    int exitCode = 0;
    QByteArray bytes;   ///< The standard output as it came.
    QString text;       ///< The same, read as console text. Its lines end in CR LF.
    QString errorText;  ///< The standard error, read likewise.
};

/// For a program that waits for the user, such as a file dialog.
inline constexpr std::optional<Duration> kNoTimeLimit;

/// %SystemRoot%, with backslashes.
QString windowsFolder(const System& system);
/// The full path of a program in System32 ("route"), or of "powershell".
QString systemToolPath(const System& system, const QString& name);

/// Runs a program to its end. Fails with ProcessError when it does not start; after the limit it is killed and the
/// call fails with TimeoutError.
Task<ProcessOutput> runProcess(Platform platform, std::optional<Duration> limit, Command command);

/// `runProcess` for the program that `systemToolPath` names.
Task<ProcessOutput> runSystemTool(Platform platform, std::optional<Duration> limit, QString name,
                                  QStringList arguments);

/// A script that is compiled into the app. Values reach it only through the environment, so that no outside text is
/// ever read as PowerShell.
struct PowerShellScript {
    const char* source;
    QMap<QString, QString> environment;
    bool showsDialog = false;
};

Command powerShellCommand(const System& system, const PowerShellScript& script);
Task<ProcessOutput> runPowerShell(Platform platform, std::optional<Duration> limit, PowerShellScript script);

}  // namespace kivo
