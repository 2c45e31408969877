/*
 * Saves the split-tunnelling section of the settings to a file and loads it back, each as a
 * coroutine that first asks for a path. Without a path both end silently; otherwise success, a
 * file error or unsuitable contents is told in a snack message.
 */
#include "app/ui/main/split/split_settings_files.h"

#include "app/controller/settings_transfer.h"
#include "app/core/file_dialog.h"
#include "app/core/settings_export.h"
#include "app/ui/kit/snack.h"

#include <QFileInfo>

namespace kivo::ui {
namespace {

/// Null for a file that is no JSON, or too large to be ours. Throws FileError.
Json readSettingsFile(const QString& path)
{
    // The size is looked at before reading, so an oversized file is not loaded into memory. Failed
    // parsing gives the same null value, and the caller handles both alike.
    return QFileInfo(path).size() > kLargestSettingsExport ? Json() : json::parse(readFile(path)).value_or(Json());
}

}  // namespace

Task<> exportSplitSettings(Context context)
{
    const auto path = co_await askForSettingsFileToSave(context.platform);
    if (!path)
        co_return;
    try {
        // Writes what is in `context.settings`, so edits still held in a page's draft are not part
        // of the file.
        writeFile(*path, buildSettingsExport(context.settings, {kSplitSection}));
        showSnackMessage("Настройки сохранены в файл"_tr);
    } catch (const FileError& error) {
        showSnackMessage(i18n::trArgs("Не удалось сохранить файл: {error}", {{"error", error.text()}}));
    }
}

Task<bool> importSplitSettings(AppController& controller)
{
    const auto path = co_await askForSettingsFileToOpen(controller.context.platform);
    if (!path)
        co_return false;
    try {
        const Json file = readSettingsFile(*path);
        if (importSettingsSections(controller, file, {kSplitSection})) {
            showSnackMessage("Настройки загружены"_tr);
            co_return true;
        }
        // The import was refused, and the file is now looked at once more just to choose the
        // message: an export that holds other sections gets a different text from a file that
        // holds none.
        const QStringList sections = exportSections(file);
        // If the split section is present and was refused all the same, this is false and the file
        // is reported as no settings file.
        const bool otherSections = !sections.isEmpty() && !sections.contains(kSplitSection);
        showSnackMessage(otherSections ? "В файле нет настроек раздельного туннелирования"_tr
                                       : "Это не файл настроек KivoVPN"_tr);
    } catch (const FileError& error) {
        showSnackMessage(i18n::trArgs("Не удалось открыть файл: {error}", {{"error", error.text()}}));
    }
    co_return false;
}

}  // namespace kivo::ui
