#pragma once

#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Opens the traffic statistics: the account's days and this device's servers, as two tabs or side by side.
void showTrafficStatsSheet(AppController& controller);

}  // namespace kivo::ui
