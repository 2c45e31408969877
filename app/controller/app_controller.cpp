#include "app/controller/app_controller.h"

namespace kivo {

AppController::AppController(Platform platform, ServicePipe& servicePipe)
    : AppCore(platform), Engine(context, servicePipe)
{}

}  // namespace kivo
