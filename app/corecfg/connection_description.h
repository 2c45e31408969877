#pragma once

#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QString>

#include <optional>

namespace kivo {

/// What there is to tell about the live connection.
struct ConnectionFacts {
    ServerEntry server;
    std::optional<ServerEntry> fallbackOrigin;  ///< The server that it stands in for.
    ServerTemplate serverTemplate;
};

/// One line for the log, without addresses or secrets. No facts means not connected.
QString describeConnection(const std::optional<ConnectionFacts>& facts);

/// Such as "VLESS · XHTTP · Reality".
QString describeTransport(const ServerTemplate& serverTemplate, const ServerEntry& server);

/// Whether the connection's first packets are cut into pieces.
bool usesFragmentation(const ServerTemplate& serverTemplate, const ServerEntry& server);

}  // namespace kivo
