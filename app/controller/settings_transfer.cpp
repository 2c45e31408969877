/*
 * Replaces many settings in one go and brings the running app into line. An import is checked as a
 * whole before anything is applied; a reset first takes the VPN down, then clears the settings,
 * and notifies the screens last.
 */
#include "app/controller/settings_transfer.h"

#include "app/base/log.h"
#include "app/core/autostart.h"
#include "app/core/settings_export.h"

namespace kivo {

bool importSettingsSections(AppController& app, const Json& file, const QStringList& chosen)
{
    const auto imported = importedPreferences(app.settings, file, chosen);
    if (!imported)
        return false;

    app.settings.applySettings(*imported);
    app.settings.save();
    app.state.notify();
    // The section must be both chosen and present in the file; otherwise a live connection is left
    // alone.
    if (chosen.contains(kSplitSection) && exportSections(file).contains(kSplitSection))
        app.connection.reconnectToApply();
    return true;
}

Task<> resetSettings(AppController& app, AccountOnReset account)
{
    app.connection.setVpnOn(false);
    co_await app.connection.disconnect();
    // A failed cleanup is only logged, so that the reset still goes on to the settings.
    if (const auto failure = co_await failureOf(app.coreRunner.recoverAfterPreviousRun()))
        logLine("reset: recover failed: " + failure->text());
    if (account == AccountOnReset::signOut)
        co_await app.account.signOut();

    app.settings.selectedId = app.settings.selectedAuto = std::nullopt;
    app.settings.applySettings({});
    app.state.setStatusMessage(std::nullopt);
    app.speed.resetSpeedGraph();
    co_await app.settings.saveSettings();

    app.programIcons.deleteAll();
    try {
        setAutostart(app.context.platform, false);
    } catch (const RegistryError& error) {
        logLine("reset: autostart stays on: " + error.text());
    }
    // Sent even when the registry refused the change.
    emit app.state.autostartChanged();
    app.state.notify();
}

}  // namespace kivo
