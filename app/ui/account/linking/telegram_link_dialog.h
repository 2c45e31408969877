#pragma once

#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Sends the user to the Telegram bot and waits for its answer in a dialog, which offers a merge when that Telegram
/// user has an account already. Never fails: the outcome is a floating message.
Task<> startTelegramLink(AppController& controller);

}  // namespace kivo::ui
