/*
 * Builds command lines for Windows' own programs and runs them to their end. The runners for
 * system tools and PowerShell only put together a Command; runProcess then starts it, gathers both
 * streams, waits for the exit and decodes the text.
 */
#include "app/platform/system_tools.h"

namespace kivo {

QString windowsFolder(const System& system)
{
    return system.environmentVariable("SystemRoot").value_or(R"(C:\Windows)");
}

QString systemToolPath(const System& system, const QString& name)
{
    // With SystemRoot at C:\Windows, "route" becomes C:\Windows\System32\route.exe.
    const QString folder = name == u"powershell" ? R"(\System32\WindowsPowerShell\v1.0\)" : R"(\System32\)";
    return windowsFolder(system) + folder + name + ".exe";
}

Task<ProcessOutput> runProcess(Platform platform, std::optional<Duration> limit, Command command)
{
    QByteArray output;
    QByteArray errors;
    // The handler holds references to both arrays, so they are declared first and outlive the
    // process.
    const auto process =
        co_await platform.processes.start(std::move(command), [&](Process::Stream stream, const QByteArray& bytes) {
            (stream == Process::Stream::output ? output : errors) += bytes;
        });
    // When the limit passes, the exception leaves this coroutine, and destroying `process` kills
    // the child.
    auto exit = limit ? withTimeLimit(process->exited(), *limit) : process->exited();
    const int exitCode = co_await exit;
    // Decoded only when whole, since a multibyte character may be split between two chunks.
    co_return ProcessOutput{exitCode, output, platform.system.decodeConsoleText(output),
                            platform.system.decodeConsoleText(errors)};
}

Task<ProcessOutput> runSystemTool(Platform platform, std::optional<Duration> limit, QString name, QStringList arguments)
{
    return runProcess(platform, limit, {systemToolPath(platform.system, name), std::move(arguments)});
}

Command powerShellCommand(const System& system, const PowerShellScript& script)
{
    return {systemToolPath(system, "powershell"),
            {"-NoProfile", script.showsDialog ? "-STA" : "-NonInteractive", "-Command", script.source},
            script.environment};
}

Task<ProcessOutput> runPowerShell(Platform platform, std::optional<Duration> limit, PowerShellScript script)
{
    return runProcess(platform, limit, powerShellCommand(platform.system, script));
}

}  // namespace kivo
