#pragma once

#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Opens the page on which the user decides which programs and sites go where. It edits a draft: nothing changes
/// until that is saved, and a draft that is refused stays as it is.
void showSplitTunnelingPage(AppController& controller);

}  // namespace kivo::ui
