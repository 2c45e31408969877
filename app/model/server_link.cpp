/*
 * Turns subscription text into server entries. The body is decoded from Base64 unless it already
 * holds plain links, then cut into lines, and each line goes through the link parser, which gives
 * a complete entry or none, so a bad line costs only itself.
 */
#include "app/model/server_link.h"

#include "app/base/codecs.h"
#include "app/base/url.h"

namespace kivo {
namespace {

constexpr quint16 kDefaultHysteriaPort = 443;

QString decodeBase64Body(QString body)
{
    body.removeIf([](QChar c) { return c.isSpace(); });
    return decodeBase64Text(percentDecode(body).value_or("")).value_or("");
}

}  // namespace

std::optional<ServerEntry> parseServerLink(const QString& text)
{
    const QString link = text.trimmed();
    const bool hysteria = link.startsWith(u"hysteria2://") || link.startsWith(u"hy2://");
    const auto url = hysteria || link.startsWith(u"vless://") ? Url::parse(link) : std::nullopt;
    // Only a Hysteria link may lack a port: it then gets 443 below, while a vless link without one
    // is refused.
    if (!url || url->userInfo.isEmpty() || url->host.isEmpty() || (!url->port && !hysteria))
        return std::nullopt;

    const auto name = percentDecode(url->fragment.value_or(""));
    const auto uuid = percentDecode(url->userInfo);
    const auto params = url->queryItems();
    if (!name || !uuid || !params)
        return std::nullopt;

    return ServerEntry{
        .protocol = hysteria ? "hysteria" : "vless",
        .name = name->isEmpty() ? url->host : *name,
        .address = url->host,
        .port = url->port.value_or(kDefaultHysteriaPort),
        .uuid = *uuid,
        .params = *params,
    };
}

ServerList parseSubscriptionBody(const QString& body)
{
    // The Base64 alphabet has no colon, so "://" can only come from plain links; text that fails
    // to decode becomes empty and yields no entries.
    QString links = body.contains(u"://") ? body : decodeBase64Body(body);
    ServerList entries;
    // Line by line, not split into a list of copies: a long list would have them all at once.
    for (const QStringView line : QStringTokenizer(links.replace('\r', '\n'), u'\n', Qt::SkipEmptyParts)) {
        if (auto entry = parseServerLink(line.toString()))
            entries.append(std::move(*entry));
    }
    return entries;
}

}  // namespace kivo
