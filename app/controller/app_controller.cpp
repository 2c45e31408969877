#include "app/controller/app_controller.h"

namespace kivo {

AppController::AppController(Platform platform, ServicePipe&) : AppCore(platform) {}

}  // namespace kivo
