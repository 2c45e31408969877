#pragma once

#include "app/core/context.h"
#include "app/platform/service_pipe.h"

namespace kivo {

/// The app without its window. It owns one object for each subject and wires them together; it has no state or rules
/// of its own. The screens call the subjects directly: `controller.connection.toggleConnection()`.
class AppController : public AppCore {
public:
    AppController(Platform platform, ServicePipe& servicePipe);
};

}  // namespace kivo
