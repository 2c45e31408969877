#pragma once

#include "app/engine/lan_sharing.h"
#include "app/engine/speed_sampler.h"

namespace kivo {

/// The objects of this layer around those of the server list, wired to each other. Each may use those above it.
struct Engine {
    Engine(Context context, ServicePipe& servicePipe)
        : coreRunner(context, servicePipe),
          servers(context, coreRunner),
          usage(context, coreRunner),
          connection(context, coreRunner, servers, usage),
          speed(context, connection, usage),
          lanSharing(context, coreRunner, connection)
    {}

    CoreRunner coreRunner;
    Servers servers;
    Usage usage;
    Connection connection;
    SpeedSampler speed;
    LanSharing lanSharing;
};

}  // namespace kivo
