#pragma once

#include "app/base/json.h"
#include "app/model/server_entry.h"

#include <QString>

#include <optional>

namespace kivo {

/// The outbound "proxy" of a server without a template, from its link alone. `resolvedAddress` replaces the host for
/// connecting, never for TLS. A parameter that is empty or malformed counts as absent.
Json buildLinkOutbound(const ServerEntry& server, const std::optional<QString>& resolvedAddress);

}  // namespace kivo
