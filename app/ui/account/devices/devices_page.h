#pragma once

#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Opens the page of the account's devices, and gives true when one was removed there. With `limitBlocked` the page
/// says that a place must be freed for this computer.
Task<bool> askYesNo(AppController& controller, bool limitBlocked);

/// The devices page from anywhere in the app: a removal there refreshes the subscription.
Task<> confirmAndRefreshSubscription(AppController& controller);

}  // namespace kivo::ui
