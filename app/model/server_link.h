#pragma once

#include "app/model/server_entry.h"

#include <QString>

#include <optional>

namespace kivo {

/// The server of a "vless://", "hysteria2://" or "hy2://" link. None for any other text and for a malformed link.
std::optional<ServerEntry> parseServerLink(const QString& text);

/// The entries of a list of links, one a line, plain or in Base64. Placeholders are among them; lines that are not
/// server links are skipped.
ServerList parseSubscriptionBody(const QString& body);

}  // namespace kivo
