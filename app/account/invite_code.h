#pragma once

// The codes of eight symbols that invite a friend or pair a TV.

#include <QString>

#include <optional>

namespace kivo {

/// The code as the cabinet takes it, from one that was typed in any case with blanks or hyphens, or from a link that
/// ends in one.
std::optional<QString> normalizeInviteCode(const QString& text);

/// "ABCD-EFGH", or an empty text for what is no code.
QString formatPairCode(const QString& text);

}  // namespace kivo
