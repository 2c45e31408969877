#pragma once

#include "app/account/account_services.h"
#include "app/controller/engine_update_host.h"
#include "app/core/programs/program_icons.h"
#include "app/engine/engine.h"
#include "app/update/updater.h"

namespace kivo {

/// The app without its window. It owns one object for each subject and wires them together; it has no state or rules
/// of its own. The screens call the subjects directly: `controller.connection.toggleConnection()`.
class AppController : public AppCore, public Engine, public AccountServices {
public:
    AppController(Platform platform, ServicePipe& servicePipe);

    EngineUpdateHost updateHost;
    Updater updater;
    ProgramIcons programIcons;
};

}  // namespace kivo
