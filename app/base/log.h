#pragma once

#include <QString>

#include <functional>

namespace kivo {

/// Appends one message to the debug log. It begins with its component's prefix ("vpn: ") and holds no secret.
/// Never throws; UI thread only.
void logLine(const QString& message) noexcept;

/// Sets where the messages go. Without a sink they are dropped.
void setLogSink(std::function<void(const QString&)> sink);

}  // namespace kivo
