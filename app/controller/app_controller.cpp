/*
 * Builds the controller in dependency order: the core's context feeds the engine, the engine's
 * servers, connection and usage feed the account services, and updateHost exists before the
 * updater that takes it.
 */
#include "app/controller/app_controller.h"

#include "app/controller/engine_vpn_control.h"

namespace kivo {

AppController::AppController(Platform platform, ServicePipe& servicePipe)
    : AppCore(platform),
      Engine(context, servicePipe),
      AccountServices(context, servers, std::make_unique<EngineVpnControl>(connection, usage)),
      updateHost(*this, platform.network),
      updater(context, updateHost, servicePipe),
      programIcons(platform, folders.icons())
{}

}  // namespace kivo
