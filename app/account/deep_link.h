#pragma once

#include <QString>

#include <optional>

// Reading "kivo:" links. Any web page can send one, so each function takes any text, in any case.
namespace kivo {

/// A link that only brings the window forward.
bool matchOpenLink(const QString& link);
/// The normalised code of a TV that asks to be signed in.
std::optional<QString> matchPairLink(const QString& link);
/// The normalised code of an invite.
std::optional<QString> matchInviteLink(const QString& link);
/// The subscription link inside; always an https link on the operator's subscription host.
std::optional<QString> parseSubscriptionLink(const QString& link);

}  // namespace kivo
