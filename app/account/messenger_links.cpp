/*
 * Builds Telegram links on the first host that the operator profile lists.
 */
#include "app/account/messenger_links.h"

#include "app/base/codecs.h"
#include "common/operator_profile.h"

namespace kivo {

QString messengerLinkHost()
{
    return operator_profile::kMessengerHosts.front();
}

QString telegramBotUrl(const QString& bot, const QString& start)
{
    return "https://" + messengerLinkHost() + '/' + percentEncode(bot) + "?start=" + percentEncode(start);
}

QString telegramShareUrl(const QString& link, const QString& text)
{
    // Both values are encoded so that an "&" or "#" inside the link cannot cut its parameter
    // short.
    return "https://" + messengerLinkHost() + "/share/url?url=" + percentEncode(link) + "&text=" + percentEncode(text);
}

}  // namespace kivo
