/*
 * Installs a prepared update in one of two ways: the changed files go to the service over its pipe
 * and the app then restarts itself, or the downloaded installer is started. Both ways first store
 * a resume mark unless the VPN is disconnected, and take it back when the service or the process
 * start fails. sendFilesToService has to finish before restartAfterUpdate, because it finds out
 * whether the service itself was replaced and must be waited for.
 */
#include "app/update/update_installation.h"

#include "app/core/i18n.h"
#include "app/engine/service_link.h"
#include "app/model/errors.h"
#include "app/net/default_routes.h"
#include "app/platform/system_tools.h"
#include "app/update/start_installer.ps1.h"

#include <QDir>

namespace kivo {
namespace {

constexpr Duration kCommandTimeout = 120s;
constexpr Duration kAdapterWait = 20s;
constexpr Duration kAdapterPoll = 250ms;
constexpr Duration kServiceStopTime = 4s;
constexpr Duration kServiceStartWait = 20s;
constexpr Duration kServicePoll = 1s;

bool isTunnelAdapter(const NetworkInterface& adapter)
{
    return adapter.name.startsWith("kivovpn", Qt::CaseInsensitive) ||
           std::ranges::any_of(adapter.addresses, isOwnTunnelAddress);
}

Task<bool> tunnelAdapterPresent(Platform platform)
{
    // A failure to list the adapters counts as no adapter, so it ends the wait and not the update.
    const auto adapters = co_await orNone(platform.network.interfaces());
    co_return adapters.has_value() && std::ranges::any_of(*adapters, isTunnelAdapter);
}

// Looks every 250 ms for up to 20 s. Running out of time is only logged, so the update goes on
// with the adapter still there.
Task<> waitTunnelAdapterGone(Platform platform)
{
    const Stopwatch waited;
    bool wasPresent = false;
    while (co_await tunnelAdapterPresent(platform)) {
        if (waited.elapsed() >= kAdapterWait) {
            logLine(QString("vpn: the TUN adapter is still there after %1 ms").arg(waited.elapsed().count()));
            co_return;
        }
        wasPresent = true;
        co_await delay(kAdapterPoll);
    }
    if (wasPresent)
        logLine(QString("vpn: the TUN adapter was removed in %1 ms").arg(waited.elapsed().count()));
}

Task<bool> pingService(ServicePipe& service)
{
    const auto link = co_await ServiceLink::connectService(service);
    if (link)
        link->close();
    co_return link != nullptr;
}

}  // namespace

Task<> UpdateInstallation::sendFilesToService(FileUpdateBundle bundle)
{
    // Read before handOver, which disconnects: afterwards the status could no longer tell whether
    // to reconnect. The mark depends on the status too and so is also set first.
    const bool vpnWasOn = host_.status() != VpnStatus::disconnected || host_.startPending();
    co_await markResumeAfterUpdate();
    // The failure is kept as a value because co_await is not allowed in a catch block, and the
    // mark has to be cleared before the error goes on.
    if (const auto failure = co_await failureOf(handOver(bundle))) {
        co_await clearResumeMark();
        if (vpnWasOn)
            spawn(host_.connectAutomatically());
        failure->rethrow();
    }
    serviceReplaced_ = std::ranges::any_of(
        bundle.staged, [](const auto& staged) { return staged.entry.path == u"kivovpn-service.exe"; });
}

Task<> UpdateInstallation::handOver(FileUpdateBundle bundle)
{
    co_await host_.disconnect();
    co_await waitTunnelAdapterGone(context_.platform);

    const auto link = co_await ServiceLink::connectService(service_);
    if (!link)
        throw VpnError(i18n::tr("Служба KivoVPN недоступна"));
    const auto closeLink = qScopeGuard([&] { link->close(); });

    const QString begin = QString("UPDATE %1 %2").arg(bundle.list.size()).arg(bundle.signature);
    checkServiceReply(co_await link->send(begin, bundle.list, kCommandTimeout));
    // The index is the place in the whole list, not among the changed files: an entry with index 7
    // and 4096 bytes is sent as "FILE 7 4096", whatever was sent before it.
    for (const auto& staged : std::as_const(bundle.staged)) {
        const QByteArray bytes = co_await runOnWorker([file = staged.file] { return readFile(file); });
        const QString line = QString("FILE %1 %2").arg(staged.index).arg(bytes.size());
        checkServiceReply(co_await link->send(line, bytes, kCommandTimeout));
    }
    checkServiceReply(co_await link->send("APPLY", {}, kCommandTimeout));
}

Task<> UpdateInstallation::restartAfterUpdate()
{
    if (serviceReplaced_)
        co_await waitForRestartedService();
    logLine("update: restarting");
    try {
        co_await context_.platform.processes.startDetached(
            {context_.platform.system.programPath(), {"--after-update"}});
    } catch (const ProcessError&) {
        spawn(clearResumeMark());
        throw;
    }
}

// Gives up without an error after the 4 s pause and about 20 s of pings, so the restart takes
// place even if the service stays silent.
Task<> UpdateInstallation::waitForRestartedService()
{
    co_await delay(kServiceStopTime);  // Until then the old one may still answer.
    const Stopwatch waited;
    while (waited.elapsed() < kServiceStartWait && !co_await pingService(service_))
        co_await delay(kServicePoll);
}

Task<> UpdateInstallation::launchInstaller(UpdateManifest manifest, QString file)
{
    // Checked before the mark is set, so a changed file leaves nothing to undo.
    if (co_await sha256OfFile(file) != manifest.sha256)
        throw FormatError("the installer changed after download");
    logLine("update: starting installer " + manifest.version);

    co_await markResumeAfterUpdate();
    try {
        // Through the shell, so that Windows asks for administrator rights.
        co_await context_.platform.processes.startDetached(
            powerShellCommand(context_.platform.system,
                              {embedded::start_installer_ps1, {{"KIVO_INSTALLER", QDir::toNativeSeparators(file)}}}));
    } catch (const ProcessError& error) {
        spawn(clearResumeMark());
        throw InstallerStartError(error.text());
    }
}

Task<> UpdateInstallation::markResumeAfterUpdate()
{
    if (host_.status() == VpnStatus::disconnected)
        co_return;
    context_.settings.resumeAt = now();
    logLine("update: the VPN will be resumed after the update");
    co_await context_.settings.saveSettings();
}

Task<> UpdateInstallation::clearResumeMark()
{
    // The exchange empties the mark and tells whether there was one, so repeated calls do not save
    // the settings again.
    if (std::exchange(context_.settings.resumeAt, std::nullopt))
        co_await context_.settings.saveSettings();
}

}  // namespace kivo
