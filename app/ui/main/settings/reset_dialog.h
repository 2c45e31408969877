#pragma once

#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Asks, and then resets the settings, with the account when the user ticks that.
Task<> confirmAndResetSettings(AppController& controller);

}  // namespace kivo::ui
