/*
 * Splits text into a Url and puts it back together. Both parse and resolved go through
 * parseReference, which cuts from the right end of the grammar inwards: fragment, query, scheme,
 * authority, and what is left is the path. The helpers narrow a view of the caller's text as they
 * go, so their order matters. Parts are stored still escaped; queryItems decodes them and
 * requestTarget escapes what is left to escape.
 */
#include "app/base/url.h"

#include "app/base/codecs.h"
#include "app/base/error.h"
#include "app/base/ip_address.h"

#include <QStringList>

#include <algorithm>

namespace kivo {
namespace {

/// Cuts the text at the first separator and gives what followed it.
std::optional<QString> cutAt(QStringView& text, QChar separator)
{
    // No separator gives none and leaves the text whole, while a separator at the very end gives
    // an empty string. So "a?" has an empty query and "a" has no query, and toString can write
    // each back as it was.
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    QString rest = text.sliced(at + 1).toString();
    text.truncate(at);
    return rest;
}

bool isScheme(QStringView text)
{
    const auto allowed = [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || QStringView(u"+-.").contains(c));
    };
    return !text.isEmpty() && text[0].isLetter() && std::ranges::all_of(text, allowed);
}

bool isHostName(QStringView text)
{
    return std::ranges::none_of(
        text, [](QChar c) { return c.isSpace() || !c.isPrint() || QStringView(u"\"%:<>@[\\]^`{|}").contains(c); });
}

bool readAuthority(QStringView text, Url& url)
{
    // The last "@" counts: "a@b@host" has the user info "a@b" and the host "host".
    if (const qsizetype at = text.lastIndexOf(u'@'); at >= 0) {
        url.userInfo = text.first(at).toString();
        text = text.sliced(at + 1);
    }
    if (url.userInfo.contains(u'\\'))
        return false;  // A browser ends the authority there, and so would see another host than we do.

    // A colon inside brackets belongs to the address. In "[::1]:443" the last colon stands after
    // the bracket and begins the port; in "[::1]" it stands before it, so there is no port.
    // "host:" loses its colon and also has none.
    if (const qsizetype colon = text.lastIndexOf(u':'); colon > text.lastIndexOf(u']')) {
        if (const QStringView digits = text.sliced(colon + 1); !digits.isEmpty()) {
            // The upper bound says nothing about negative numbers, so a minus is refused on its
            // own.
            const auto port = parseInteger(digits);
            if (!port || digits[0] == u'-' || *port > 65535)
                return false;
            url.port = quint16(*port);
        }
        text.truncate(colon);
    }

    const bool bracketed = text.startsWith(u'[') && text.endsWith(u']');
    url.host = (bracketed ? text.sliced(1, text.size() - 2) : text).toString().toLower();
    // The colon is required because IpAddress::parse may accept IPv4, which has no place in
    // brackets.
    return bracketed ? url.host.contains(u':') && IpAddress::parse(url.host) : isHostName(url.host);
}

/// A URL or a relative reference; the latter has no scheme.
std::optional<Url> parseReference(QStringView text)
{
    Url url;
    // The fragment goes first because it may contain "?": "a#b?c" has the fragment "b?c" and no
    // query. With both gone, a colon in either cannot be taken for the end of a scheme.
    url.fragment = cutAt(text, u'#');
    url.query = cutAt(text, u'?');
    // A slash before the colon means that there is no scheme, as in "//host:80/x" or "files/a:b".
    if (const qsizetype colon = text.indexOf(u':'); colon >= 0 && !text.first(colon).contains(u'/')) {
        if (!isScheme(text.first(colon)))
            return std::nullopt;
        url.scheme = text.first(colon).toString().toLower();
        text = text.sliced(colon + 1);
    }
    if (text.startsWith(u"//")) {
        const qsizetype slash = text.indexOf(u'/', 2);
        const qsizetype end = slash < 0 ? text.size() : slash;
        if (!readAuthority(text.sliced(2, end - 2), url))
            return std::nullopt;
        text = text.sliced(end);
    }
    url.path = text.toString();
    return url;
}

// "/a/b/../c" becomes "/a/c". The first entry, the empty text before the leading slash, is never
// removed, so "/.." becomes "/" and does not climb above the root.
QString withoutDotSegments(const QString& path)
{
    QStringList kept;
    const QStringList segments = path.split(u'/');
    for (const QString& segment : segments) {
        if (segment == u".." && kept.size() > 1)
            kept.removeLast();
        // A dot segment at the end still names a folder, so an empty entry keeps the slash:
        // "/a/b/.." gives "/a/". The addresses are compared because an earlier segment may have
        // the same text.
        if (segment != u"." && segment != u"..")
            kept.append(segment);
        else if (&segment == &segments.last())
            kept.append(QString());
    }
    return kept.join(u'/');
}

}  // namespace

std::optional<Url> Url::parse(QStringView text)
{
    auto url = parseReference(text);
    return url && !url->scheme.isEmpty() ? url : std::nullopt;
}

Url Url::of(const QString& text)
{
    if (auto url = parse(text))
        return std::move(*url);
    throw FormatError("not a URL");
}

std::optional<Url> Url::resolved(QStringView reference) const
{
    auto target = parseReference(reference);
    // A whole URL is returned as parsed, with any dot segments still in its path.
    if (!target || !target->scheme.isEmpty())
        return target;

    target->scheme = scheme;
    // A reference with its own authority takes only the scheme from here. The fragment is not
    // inherited in any case.
    if (!reference.startsWith(u"//")) {
        target->userInfo = userInfo;
        target->host = host;
        target->port = port;
        if (target->path.isEmpty()) {
            target->path = path;
            target->query = target->query ? target->query : query;
        } else if (!target->path.startsWith(u'/')) {
            // The last segment of the base gives way: "c" against "/a/b" becomes "/a/c".
            target->path.prepend(path.isEmpty() ? "/" : path.first(path.lastIndexOf(u'/') + 1));
        }
    }
    target->path = withoutDotSegments(target->path);
    return target;
}

std::optional<QMap<QString, QString>> Url::queryItems() const
{
    QMap<QString, QString> items;
    if (!query)
        return items;
    for (QStringView pair : QStringView(*query).split(u'&')) {
        // Splitting comes before decoding, so an escaped "&" or "=" stays inside its name or
        // value. The value has to be cut off first, since that shortens the pair to its name:
        // "a=b=c" gives "a" and "b=c".
        const auto value = formDecode(cutAt(pair, u'=').value_or(QString()));
        const auto name = formDecode(pair);
        if (!name || !value)
            return std::nullopt;
        if (!name->isEmpty())
            items.insert(*name, *value);
    }
    return items;
}

QString Url::authority() const
{
    const QString name = host.contains(u':') ? '[' + host + ']' : host;
    return port ? name + ':' + QString::number(*port) : name;
}

QString Url::requestTarget() const
{
    // The fragment is left out, as it is not sent to a server. The path "/a b%20c" ends up as
    // "/a%20b%20c": the blank is escaped and the existing escape survives.
    const QString target = (path.isEmpty() ? "/" : path) + (query ? '?' + *query : QString());
    // Qt always escapes the percent sign, which here begins the escapes that the URL already has.
    return QString::fromLatin1(target.toUtf8().toPercentEncoding("!$&'()*+,/:;=?@").replace("%25", "%"));
}

QString Url::toString() const
{
    QString text = scheme + ':';
    // Without a host no "//" is written, so "mailto:a@b" comes back unchanged.
    if (!host.isEmpty())
        text += "//" + (userInfo.isEmpty() ? QString() : userInfo + '@') + authority();
    text += path;
    if (query)
        text += '?' + *query;
    if (fragment)
        text += '#' + *fragment;
    return text;
}

}  // namespace kivo
