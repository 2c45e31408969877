#pragma once

#include <array>

namespace kivo {

/// The TUN adapter's own IPv4 address. The kill switch lets traffic out by it, so the app and the service must agree.
inline constexpr std::array<unsigned char, 4> kTunnelAddress = {172, 19, 77, 1};

}  // namespace kivo
