// The order of start-up.

#include "app/base/log.h"
#include "app/base/system_clock.h"
#include "app/controller/startup.h"
#include "app/core/debug_log.h"
#include "app/entry/host.h"
#include "app/platform/native_window.h"
#include "app/platform/win32/win32_platform.h"
#include "app/platform/win32/win32_service_pipe.h"
#include "app/ui/kit/assets.h"
#include "common/version.h"

#include <QApplication>
#include <QDir>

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

}  // namespace

void runApp(const Host& host)
{
    const SystemClock clock;
    const Platform platform = win32Platform();
    const DebugLog log(Folders(platform.system).data);
    logStart(host.arguments, platform.system);
    installErrorHooks();

    Win32ServicePipe servicePipe;
    AppController controller(platform, servicePipe);

    host.window.hideTitleBar();
    if (!HasOption(host.arguments, "--autostart"))
        host.window.show();
    controller.desktop.registerUrlScheme();
    Timer batteryPoll;
    const auto pollBatterySaver = [&] { controller.state.setBatterySaver(platform.system.readBatterySaver() == true); };
    pollBatterySaver();
    batteryPoll.startPeriodic(60s, pollBatterySaver);

    spawn(loadSettings(controller), "start: init failed: ");

    QApplication::exec();
    endProcess();
}

}  // namespace kivo
