#pragma once

#include "app/engine/connection.h"

namespace kivo {

/// Disconnects, starts an elevated instance and asks this one to quit. A refusal becomes the status message.
Task<> restartAsAdmin(Context context, Connection& connection);

}  // namespace kivo
