// The app's updater without the app. Copied into the program folder, it checks, downloads and installs as the user's
// clicks would, and prints its log and its notice.

#include "app/update/updater.h"

#include "app/base/system_clock.h"
#include "app/platform/win32/win32_platform.h"
#include "app/platform/win32/win32_service_pipe.h"

#include <QCoreApplication>

#include <cstdio>

namespace kivo {
namespace {

struct HostWithoutVpn final : UpdateHost {
    Task<QString> tryFallbackServers(ProxyJob, Duration) override { throw Error("no servers"); }
    Task<bool> onWhitelistNetwork() override { co_return false; }
    bool serviceAvailable() const override { return true; }
    VpnStatus status() const override { return VpnStatus::disconnected; }
    bool startPending() const override { return false; }
    Task<> disconnect() override { co_return; }
    Task<> connectAutomatically() override { co_return; }
};

Task<> update(Updater& updater)
{
    co_await updater.checkForUpdate(Updater::Check::manual);
    co_await updater.downloadUpdate(Updater::Then::install);
    logLine("notice: " + updater.notice());
    if (updater.stage() == UpdateStage::idle)
        QCoreApplication::quit();
}

}  // namespace
}  // namespace kivo

int main(int count, char** arguments)
{
    using namespace kivo;
    const QCoreApplication application(count, arguments);
    if (count > 1)
        return 0;  // The restart after an update.

    SystemClock clock;
    setLogSink([](const QString& line) { std::puts(line.toUtf8().constData()), std::fflush(stdout); });
    AppCore core(win32Platform());
    HostWithoutVpn host;
    Win32ServicePipe service;
    Updater updater(core.context, host, service);
    QObject::connect(&updater, &Updater::quitRequested, QCoreApplication::quit);
    spawn(update(updater));
    return QCoreApplication::exec();
}
