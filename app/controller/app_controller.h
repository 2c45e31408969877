#pragma once

#include "app/engine/engine.h"

namespace kivo {

/// The app without its window. It owns one object for each subject and wires them together; it has no state or rules
/// of its own. The screens call the subjects directly: `controller.connection.toggleConnection()`.
class AppController : public AppCore, public Engine {
public:
    AppController(Platform platform, ServicePipe& servicePipe);
};

}  // namespace kivo
