#pragma once

// Windows' own file dialogs, shown by PowerShell. Each waits for the user, and gives none when they cancel or when
// PowerShell does not start.

#include "app/platform/system_tools.h"

namespace kivo {

/// What a script that shows a dialog has printed.
Task<std::optional<QString>> runDialogScript(Platform platform, const char* source, QMap<QString, QString> environment);

Task<std::optional<QString>> askForSettingsFileToOpen(Platform platform);
Task<std::optional<QString>> askForSettingsFileToSave(Platform platform);

}  // namespace kivo
