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

/// Which parts of a template reach a document.
enum class TemplateUse {
    automaticChoice,  ///< Pinned to one server, it loses its balancers.
    ownServer,        ///< With its balancers.
};

/// Why the core would refuse one of a template's outbounds or, for `ownServer`, balancers, which the reason names by
/// its tag.
std::optional<QString> templateRefusal(const Json& serverTemplate, TemplateUse use);

/// Why the core cannot take the outbound that the server's link gives.
std::optional<QString> linkRefusal(const ServerEntry& server);

}  // namespace kivo
