#pragma once

// The values that the core refuses or crashes on. It fails the whole document for one of them, and with it every other
// server that the document holds, so such a value must never reach it. The core's own table of keys and types judges
// first (core_schema.h); the rules here add what one value demands of another, which the table cannot say. A reason
// begins with the path of the value and names it, unless it is a secret.

#include "app/base/json.h"
#include "app/model/server_entry.h"

#include <QString>

#include <optional>

namespace kivo {

/// Why the core would refuse the outbound; none when it takes its values.
std::optional<QString> outboundRefusal(const Json& outbound);

/// Which parts of a template reach a document.
enum class TemplateUse {
    automaticChoice,  ///< Pinned to one server, it loses its balancers and observatories.
    ownServer,        ///< With them.
};

/// Why the core would refuse a template's outbounds or the sections that it brings, as screening leaves them.
std::optional<QString> templateRefusal(const Json& serverTemplate, TemplateUse use);

/// Why the core cannot take the outbound that the server's link gives.
std::optional<QString> linkRefusal(const ServerEntry& server);

}  // namespace kivo
