#pragma once

// The split-tunnelling settings to and from a file of the user's choice. Both tell the outcome in a short message.

#include "app/controller/app_controller.h"

namespace kivo::ui {

Task<> exportSplitSettings(Context context);

/// True when the settings have been replaced.
Task<bool> importSplitSettings(AppController& controller);

}  // namespace kivo::ui
