#pragma once

#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Lets the user approve the code on a TV's screen: one to be typed, or `code` from a pair link. Ends when the dialog
/// is closed.
Task<> showTvSignInDialog(AppController& controller, std::optional<QString> code = {});

}  // namespace kivo::ui
