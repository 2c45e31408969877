/*
 * Shows dialogs by running PowerShell scripts, which get their input through environment variables
 * and answer through what they print. The two askFor functions share one embedded script and
 * differ only in the save flag and the suggested file name.
 */
#include "app/core/file_dialog.h"

#include "app/core/file_dialog.ps1.h"

namespace kivo {
namespace {

Task<std::optional<QString>> runFileDialog(Platform platform, const QString& name, bool save)
{
    return runDialogScript(
        platform, embedded::file_dialog_ps1,
        {{"KIVO_SAVE", save ? "1" : "0"}, {"KIVO_NAME", name}, {"KIVO_FILTER", "KivoVPN (*.json)|*.json"}});
}

}  // namespace

Task<std::optional<QString>> runDialogScript(Platform platform, const char* source, QMap<QString, QString> environment)
{
    const auto output = co_await orNone(runPowerShell(platform, kNoTimeLimit, {source, environment, true}));
    // Trimming takes off the line break that ends a printed answer; an answer of nothing but white
    // space counts as none.
    const QString answer = output ? QString::fromUtf8(output->bytes).trimmed() : QString();
    co_return answer.isEmpty() ? std::nullopt : std::optional(answer);
}

Task<std::optional<QString>> askForSettingsFileToOpen(Platform platform)
{
    return runFileDialog(platform, "", false);
}

Task<std::optional<QString>> askForSettingsFileToSave(Platform platform)
{
    return runFileDialog(platform, "KivoVPN-split-tunneling.json", true);
}

}  // namespace kivo
