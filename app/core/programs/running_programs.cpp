/*
 * Joins two answers from Windows: tasklist gives the names of the running programs, and a
 * PowerShell script gives their full paths. Names are filtered, reduced to one per program and
 * divided into user and system lists, by path where one is known and otherwise by name. The file
 * name in lower case is the key that links the two. If either question fails, its answer counts as
 * empty and the result is poorer, but no error reaches the caller.
 */
#include "app/core/programs/running_programs.h"

#include "app/core/programs/program_paths.ps1.h"
#include "app/platform/system_tools.h"

#include <QFile>

namespace kivo {
namespace {

// All in lower case.
const QStringList kNeverListed{"svchost.exe",
                               "conhost.exe",
                               "csrss.exe",
                               "winlogon.exe",
                               "dwm.exe",
                               "fontdrvhost.exe",
                               "sihost.exe",
                               "ctfmon.exe",
                               "taskhostw.exe",
                               "runtimebroker.exe",
                               "dllhost.exe",
                               "tasklist.exe",
                               "searchhost.exe",
                               "startmenuexperiencehost.exe",
                               "shellexperiencehost.exe",
                               "textinputhost.exe",
                               "smartscreen.exe",
                               "securityhealthsystray.exe",
                               "applicationframehost.exe",
                               "cmd.exe",
                               "powershell.exe",
                               "kivovpn.exe",
                               "xray.exe",
                               "backgroundtaskhost.exe",
                               "wmiprvse.exe",
                               "lockapp.exe",
                               "useroobebroker.exe",
                               "crashpad_handler.exe"};

// These count as system by name alone, wherever the file lies, but only when no path is known for
// them.
const QStringList kSecurityPrograms{"msmpeng.exe",   "nissrv.exe",   "mpdefendercoreservice.exe",
                                    "mssense.exe",   "sensendr.exe", "securityhealthservice.exe",
                                    "sgrmbroker.exe"};

// Written in lower case with backslashes, the form `isSystemPath` gives a path before it searches.
// The two "windowsapps" parts have no closing backslash, so they match every package folder whose
// name begins that way.
const QStringList kSystemPathParts{R"(\windowsapps\microsoft.windows)",
                                   R"(\windowsapps\microsoftwindows.)",
                                   R"(\windows defender\)",
                                   R"(\windows security\)",
                                   R"(\common files\microsoft shared\)",
                                   R"(\microsoft\edgewebview\)",
                                   R"(\microsoft\edgeupdate\)"};

// The test for a program without a path: a file of the same name lying directly in one of the
// Windows folders marks it as system.
bool isSystemProgram(const QString& name, const QString& windows)
{
    const auto liesIn = [&](const char* folder) { return QFile::exists(windows + folder + name); };
    return kSecurityPrograms.contains(name) || liesIn("/System32/") || liesIn("/SysWOW64/") || liesIn("/");
}

bool isSystemPath(QString path, const QString& windows)
{
    path = path.toLower().replace(u'/', u'\\');
    // The added backslash keeps "C:\WindowsOld\a.exe" from counting as inside "C:\Windows".
    return path.startsWith(windows.toLower() + '\\') ||
           std::ranges::any_of(kSystemPathParts, [&](const QString& part) { return path.contains(part); });
}

/// By file name in lower case.
Task<QMap<QString, QString>> readProgramPaths(Platform platform)
{
    const auto output = co_await orNone(runPowerShell(platform, 12s, {embedded::program_paths_ps1}));
    QMap<QString, QString> paths;
    for (const QString& line : QString::fromUtf8(output.value_or(ProcessOutput()).bytes).split(u'\n')) {
        if (const QString path = line.trimmed(); !path.isEmpty())
            paths.insert(baseName(path).toLower(), path);
    }
    co_return paths;
}

}  // namespace

// Takes what stands between the first two quotes: a line that begins "app.exe","1234" gives
// app.exe. Lines that do not start with a quote are skipped.
QStringList parseTaskList(const QString& output)
{
    QStringList names;
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(u'"'))
            names.append(line.section(u'"', 1, 1));
    }
    return names;
}

Task<RunningPrograms> listRunningPrograms(Platform platform)
{
    // "/nh" leaves out the header row, whose first title would otherwise be read as a program
    // name.
    auto tasks =
        orNone(runSystemTool(platform, 8s, "tasklist", {"/fo", "csv", "/nh", "/fi", "SESSIONNAME ne Services"}));
    const auto paths = co_await readProgramPaths(platform);
    const auto output = co_await tasks;

    QMap<QString, QString> names;
    for (const QString& name : parseTaskList(output.value_or(ProcessOutput()).text)) {
        // The lower-case key folds several processes of one program into one entry, and the map's
        // key order gives the sorted result. The name keeps the spelling that was listed last.
        if (const QString key = name.toLower(); key.endsWith(u".exe") && !kNeverListed.contains(key))
            names.insert(key, name);
    }

    const QString windows = windowsFolder(platform.system);
    RunningPrograms programs;
    for (const auto& [key, name] : names.asKeyValueRange()) {
        // A known path decides alone. The test by name runs only if the script gave at least one
        // path; with an empty map every program goes to the user list.
        const bool system =
            paths.contains(key) ? isSystemPath(paths[key], windows) : !paths.isEmpty() && isSystemProgram(key, windows);
        (system ? programs.system : programs.user).append(name);
    }
    co_return programs;
}

}  // namespace kivo
