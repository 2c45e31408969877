#pragma once

// QUIC fares badly inside a tunnel. Where it is blocked, programs fall back to TCP at once.

#include "app/base/json.h"

#include <optional>

namespace kivo {

/// A rule's conditions, narrowed to UDP port 443.
Json narrowedToQuic(Json conditions);

/// The rule that blocks the QUIC traffic among what `rule` matches; none when there can be no such traffic.
std::optional<Json> quicBlockTwin(const Json& rule);

}  // namespace kivo
