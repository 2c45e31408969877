#pragma once

// The ways into a core, and the log section that every document has.

#include "app/base/json.h"

#include <QString>

namespace kivo {

inline constexpr char kTunInboundTag[] = "tun-in";
inline constexpr char kHttpInboundTag[] = "http-in";
inline constexpr char kProbeInboundTag[] = "probe-in";
inline constexpr char kLanInboundTag[] = "lan-in";

Json tunInbound(const QString& adapterName);
/// What the system proxy points at. With accounts, only this process can use it.
Json httpInbound(int port, bool withAccounts);
/// For this process's own requests; it does not look into them.
Json privateInbound(const QString& tag, int port);
Json lanInbound(int port);

Json logSection(bool verbose);

}  // namespace kivo
