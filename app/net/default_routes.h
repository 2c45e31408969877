#pragma once

#include "app/platform/platform.h"

// Which network card leads to the internet when tunnels, ours or another program's, are left aside.

namespace kivo {

/// A row of the routing table with the destination 0.0.0.0.
struct DefaultRoute {
    IpAddress interfaceAddress;
    qint64 metric = 0;
    bool hasGateway = true;  ///< False for an on-link route, as tunnels, PPPoE and modems have.
    bool half = false;       ///< The mask is 128.0.0.0: how other VPNs override the real default route.
};

/// The rows of `route print`, in its order and whatever its language.
QList<DefaultRoute> parseDefaultRoutes(const QString& output);
Task<QList<DefaultRoute>> readDefaultRoutes(Platform platform);

/// Whether an adapter is named as those of VPNs and tunnels are, ours included.
bool matchesForeignAdapterPattern(const QString& adapterName);
/// In the subnet of our own TUN adapter.
bool isOwnTunnelAddress(const IpAddress& address);
/// In the range that other programs' tunnels and fake-IP proxies use.
bool isForeignTunnelAddress(const IpAddress& address);

enum class OnLinkRoutes { skip, asLastResort };

/// The local address of the physical card that carries the best default route: the source of probes that must not enter
/// a tunnel. None when there is no such card or the table cannot be read.
Task<std::optional<IpAddress>> findOutsideAddress(Platform platform, OnLinkRoutes onLink = OnLinkRoutes::skip);

}  // namespace kivo
