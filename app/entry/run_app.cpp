// The order of start-up.

#include "app/base/log.h"
#include "app/base/system_clock.h"
#include "app/controller/startup.h"
#include "app/core/debug_log.h"
#include "app/entry/host.h"
#include "app/platform/win32/win32_platform.h"
#include "app/platform/win32/win32_service_pipe.h"
#include "app/platform/win32/win32_tray.h"
#include "app/ui/kit/assets.h"
#include "app/ui/main/shell/app_root.h"
#include "common/version.h"

#include <QApplication>
#include <QDir>
#include <QThreadPool>

namespace kivo {
namespace {

/// A link can hold a secret, and Windows may have split it into all the arguments that follow.
void logStart(const Arguments& arguments, const System& system)
{
    const auto link = std::ranges::find_if(arguments, IsDeepLink);
    QStringList shown;
    std::transform(arguments.begin(), link, std::back_inserter(shown), QString::fromStdString);
    if (link != arguments.end())
        shown.append("kivo:…");
    logLine("start: KivoVPN " KIVO_VERSION ", args=[" + shown.join(", ") + "], cwd=" +
            QDir::toNativeSeparators(QDir::currentPath()) + ", exe=" + QDir::toNativeSeparators(system.programPath()));
}

std::optional<QString> findDeepLinkArgument(const Arguments& arguments)
{
    const auto link = std::ranges::find_if(arguments, IsDeepLink);
    return link == arguments.end() ? std::nullopt : std::optional(QString::fromStdString(*link));
}

/// Start-up goes on without whatever part of the shell fails.
void startShell(ui::ShellController& shell, NativeTray& tray, bool autostart)
{
    try {
        shell.start(tray, autostart);
        return;
    } catch (const std::exception& error) {
        logLine("shell: init failed: " + errorText(error));
    }
    try {
        shell.showWindow();
    } catch (const std::exception& error) {
        logLine("shell: cannot show the window: " + errorText(error));
    }
}

}  // namespace

void runApp(const Host& host)
{
    const SystemClock clock;
    // Qt spreads a large fill or scaling over a thread per core and keeps those threads for half a minute; a window
    // that is mostly hidden has no use for them after its repaint.
    QThreadPool::globalInstance()->setExpiryTimeout(2000);
    const Platform platform = win32Platform();
    const DebugLog log(platform.disk, Folders(platform.system).data);
    logStart(host.arguments, platform.system);
    installErrorHooks();

    Win32ServicePipe servicePipe;
    AppController controller(platform, servicePipe);

    ui::loadAssets(controller.folders.assets());
    Win32Tray tray;
    ui::ShellController shell(controller, host.window, host.channel, host.view);
    QObject::connect(&shell, &ui::ShellController::ended, endProcess);
    ui::setOnlyChild(&host.view, new ui::AppRoot(controller, shell));
    startShell(shell, tray, HasOption(host.arguments, "--autostart"));

    controller.desktop.registerUrlScheme();
    Timer batteryPoll;
    const auto pollBatterySaver = [&] { controller.state.setBatterySaver(platform.system.readBatterySaver() == true); };
    pollBatterySaver();
    batteryPoll.startPeriodic(60s, pollBatterySaver);
    controller.updater.scheduleFirstUpdateCheck();

    spawn(loadSettings(controller), "start: init failed: ");
    if (const auto link = findDeepLinkArgument(host.arguments))
        emit shell.linkReceived(*link);

    QApplication::exec();
    endProcess();
}

}  // namespace kivo
