#pragma once

#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Lets the user ask where a site goes, and why. With `unsaved` it says that the edits behind it do not count yet.
void showRouteCheckDialog(AppController& controller, bool unsaved);

}  // namespace kivo::ui
