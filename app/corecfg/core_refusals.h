#pragma once

// The values of an outbound that the core refuses. It refuses the whole document for one of them, and with it every
// other server that the document holds, so such an outbound must never reach it. A reason names the value, unless
// the value is a secret.

#include "app/base/json.h"
#include "app/model/server_entry.h"

#include <QString>

#include <optional>

namespace kivo {

/// Why the core would refuse the outbound; none when it takes its values.
std::optional<QString> outboundRefusal(const Json& outbound);

/// Why the core would refuse one of a template's outbounds, which the reason names by its tag.
std::optional<QString> templateRefusal(const Json& serverTemplate);

/// Why the core would refuse one of a template's balancers, which the reason names by its tag. They reach the document
/// only with a server's own template: pinned to one server, an automatic choice's template has none.
std::optional<QString> balancerRefusal(const Json& serverTemplate);

/// Why the core cannot take the outbound that the server's link gives.
std::optional<QString> linkRefusal(const ServerEntry& server);

}  // namespace kivo
