#include "app/account/deep_link.h"

#include "app/account/invite_code.h"
#include "app/base/codecs.h"
#include "app/model/errors.h"
#include "app/servers/subscription_link.h"

#include <QRegularExpression>

namespace kivo {
namespace {

/// What follows `pattern` at the start of `text`; none when the text does not start so.
std::optional<QString> after(const char* pattern, const QString& text)
{
    const QRegularExpression start('^' + QString(pattern), QRegularExpression::CaseInsensitiveOption);
    const auto match = start.match(text);
    return match.hasMatch() ? std::optional(text.mid(match.capturedEnd())) : std::nullopt;
}

std::optional<QString> codeAfter(const char* pattern, const QString& link)
{
    return normalizeInviteCode(after(pattern, link.trimmed()).value_or(QString()));
}

/// The address in what follows "kivo:", without its scheme.
std::optional<QString> addressIn(QString text)
{
    text = after(R"((add|import|sub|install-config)(/|\?|\z))", text).value_or(text);
    if (const auto query = after(R"(\??url=)", text))
        text = query->section(u'&', 0, 0);

    const bool encoded = !text.contains(u'/') || after("https?%3a", text);
    const auto address = encoded ? percentDecode(text) : text;
    // Browsers drop the colon of a scheme that stands where they expect a host.
    return address ? after("https?:?/+", *address).value_or(*address) : address;
}

}  // namespace

bool matchOpenLink(const QString& link)
{
    return after(R"(kivo:(//)?open/?\z)", link.trimmed()).has_value();
}

std::optional<QString> matchPairLink(const QString& link)
{
    return codeAfter("kivo:(//)?pair/", link);
}

std::optional<QString> matchInviteLink(const QString& link)
{
    return codeAfter("kivo:(//)?invite/", link);
}

std::optional<QString> parseSubscriptionLink(const QString& link)
{
    const auto rest = after("kivo:(//)?", link.trimmed());
    const auto address = rest ? addressIn(*rest) : std::nullopt;
    if (!address)
        return std::nullopt;
    try {
        return checkSubscriptionLink("https://" + *address).toString();
    } catch (const SubscriptionError&) {
        return std::nullopt;
    }
}

}  // namespace kivo
