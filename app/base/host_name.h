#pragma once

#include <QString>

#include <optional>

namespace kivo {

/// Whether the text is two or more labels of letters, marks and digits of any script, "_" and "-".
bool isDomainName(const QString& text);

/// The host with every label that is not ASCII in lower case and in its "xn--" form; none when such a label comes out
/// too long. Unlike `QUrl::toAce`, it changes and refuses nothing else.
std::optional<QString> hostToAscii(const QString& host);

}  // namespace kivo
