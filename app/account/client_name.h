#pragma once

#include <QString>

#include <optional>

namespace kivo {

/// What to call the VPN program that sent this user agent: "Happ 3.2" for "Happ/v3.2 (iOS)".
std::optional<QString> clientNameFromUserAgent(const QString& userAgent);

}  // namespace kivo
