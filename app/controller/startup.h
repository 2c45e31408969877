#pragma once

#include "app/controller/app_controller.h"

namespace kivo {

/// The app's first flow: reads the settings, cleans up after the previous run, refreshes the server list, and connects
/// when the VPN was on at the last exit or an update has just restarted the app.
Task<> loadSettings(AppController& app);

/// Its last: disconnects, saves and ends the helper cores. The wish to be connected stays, for the next start.
Task<> shutDown(AppController& app);

}  // namespace kivo
