#pragma once

#include "app/platform/network.h"

// Finding a host's address where DNS is slow, filtered or faked. Nothing here fails: no answer is none.

namespace kivo {

/// Not loopback, not "this network", and not from the range that fake-IP proxies hand out.
bool isUsableAddress(const IpAddress& address);

/// One IPv4 address: the system's answer, or that of DNS over HTTPS when the system takes more than 400 ms or has none.
/// An address is its own answer.
Task<std::optional<IpAddress>> resolveHost(Network& network, QString host);

/// The first IPv4 address that either of the two public resolvers gives.
Task<std::optional<IpAddress>> resolveOverHttps(Network& network, QString host);

/// The same race as `resolveHost`, for all of the host's addresses of both families.
Task<QList<IpAddress>> resolveAllStaggered(Network& network, QString host, Duration stagger = 800ms);

}  // namespace kivo
