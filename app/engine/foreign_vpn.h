#pragma once

#include "app/net/default_routes.h"

namespace kivo {

/// The name of another VPN's adapter that holds the best default route, or overrides it with half routes.
std::optional<QString> findForeignVpnAdapter(QList<DefaultRoute> routes, const QList<NetworkInterface>& adapters);

/// Advice for the user when there is such an adapter, beside which a TUN tunnel would not work. A check that fails or
/// takes more than 10 s finds nothing.
Task<std::optional<QString>> checkForeignVpn(Platform platform);

}  // namespace kivo
