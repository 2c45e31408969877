#pragma once

#include <QString>

namespace kivo {

/// The host of Telegram's public links.
QString messengerLinkHost();

/// Opens a bot and gives it a parameter.
QString telegramBotUrl(const QString& bot, const QString& start);
/// Opens Telegram's choice of whom to send a link with a text.
QString telegramShareUrl(const QString& link, const QString& text);

}  // namespace kivo
