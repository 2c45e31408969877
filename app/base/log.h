#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kivo {

/// Appends one message to the debug log. It begins with its component's prefix ("vpn: ") and holds no secret. A
/// message of more than a few thousand characters is cut, so that one line cannot push the others out of the log.
/// Never throws; UI thread only.
void logLine(const QString& message) noexcept;

/// One line for each value, after the prefix: for the first ten, and then one line that counts the rest. A value from
/// outside is cut to a few hundred characters. A file or an answer of many bad entries still leaves the log readable.
void logEach(const QString& prefix, const QStringList& values) noexcept;

/// The values for one line: the first ten, each cut to a few hundred characters, and how many more there are.
QString listForLog(const QStringList& values, const QString& separator = "; ");

/// Sets where the messages go. Without a sink they are dropped.
void setLogSink(std::function<void(const QString&)> sink);

}  // namespace kivo
