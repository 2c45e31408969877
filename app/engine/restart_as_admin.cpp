#include "app/engine/restart_as_admin.h"

#include "app/base/log.h"
#include "app/engine/restart_as_admin.ps1.h"
#include "app/platform/system_tools.h"

#include <QDir>

namespace kivo {
namespace {

Task<bool> startElevated(Platform platform)
{
    const PowerShellScript script{embedded::restart_as_admin_ps1,
                                  {{"KIVO_PROGRAM", QDir::toNativeSeparators(platform.system.programPath())}}};
    try {
        co_return (co_await runPowerShell(platform, kNoTimeLimit, script)).exitCode == 0;
    } catch (const ProcessError& error) {
        logLine("restart: " + error.text());
        co_return false;
    }
}

}  // namespace

Task<> restartAsAdmin(Context context, Connection& connection)
{
    co_await connection.disconnect();
    if (co_await startElevated(context.platform)) {
        emit context.state.quitRequested();
    } else {
        context.state.setStatusMessage(i18n::tr("Права администратора не получены"));
        context.state.notify();
    }
}

}  // namespace kivo
