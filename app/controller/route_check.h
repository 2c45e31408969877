#pragma once

#include "app/controller/app_controller.h"
#include "app/corecfg/route_check.h"

namespace kivo {

/// Where the target would go with the saved settings, on the server that is in use or would be. None without a server.
Task<std::optional<RouteCheckResult>> runRouteCheck(AppController& app, RouteCheckTarget target);

}  // namespace kivo
