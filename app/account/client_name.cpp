/*
 * Makes a short display name from a user agent. Browsers are sorted out first, then the table of
 * known programs is tried, and at last the first word of the text serves as the name.
 * `withVersion` adds a version to either kind of program name.
 */
#include "app/account/client_name.h"

#include "app/core/i18n.h"

#include <QRegularExpression>

namespace kivo {
namespace {

struct KnownClient {
    QStringView prefix;
    const char* name;
};

/// The first match holds, so a longer prefix stands before one that it begins with.
constexpr KnownClient kKnownClients[] = {
    {u"kivovpn", "KivoVPN"},
    {u"happ", "Happ"},
    {u"v2raytun", "v2RayTun"},
    {u"v2rayng", "v2rayNG"},
    {u"v2rayn", "v2rayN"},
    {u"v2box", "V2Box"},
    {u"hiddifynext", "Hiddify"},
    {u"hiddify", "Hiddify"},
    {u"streisand", "Streisand"},
    {u"shadowrocket", "Shadowrocket"},
    {u"flclash x", "FlClashX"},
    {u"flclashx", "FlClashX"},
    {u"flclash", "FlClash"},
    {u"clash-verge", "Clash Verge"},
    {u"clash verge", "Clash Verge"},
    {u"koala-clash", "Koala Clash"},
    {u"clash", "Clash"},
    {u"mihomo", "mihomo"},
    {u"karing", "Karing"},
    {u"nekobox", "NekoBox"},
    {u"nekoray", "NekoRay"},
    {u"throne", "Throne"},
    {u"husi", "Husi"},
    {u"exclave", "Exclave"},
    {u"incy", "INCY"},
    {u"prizrak-box", "Prizrak-Box"},
    {u"foxray", "FoXray"},
    {u"stash", "Stash"},
    {u"loon", "Loon"},
    {u"quantumult", "Quantumult"},
    {u"surge", "Surge"},
    {u"outline", "Outline"},
    {u"sfa", "sing-box"},
    {u"sfi", "sing-box"},
    {u"sfm", "sing-box"},
    {u"sft", "sing-box"},
    {u"sing-box", "sing-box"},
};

constexpr qsizetype kLongestUnknownName = 24;

/// The name, and the version where the rest of the user agent begins with one, as in "/v1.2".
QString withVersion(const QString& name, const QString& rest)
{
    // One to four numbers, which a separator or the end must follow: "/1.2 (iOS)" gives "1.2",
    // while "/1.2-beta" and "/1.2.3.4.5" give the name alone.
    static const QRegularExpression version(R"(^/[vV]?([0-9]+(\.[0-9]+){0,3})([/\s;()]|\z))");
    const auto match = version.match(rest);
    return match.hasMatch() ? name + ' ' + match.captured(1) : name;
}

}  // namespace

std::optional<QString> clientNameFromUserAgent(const QString& userAgent)
{
    static const QRegularExpression continuesWord("^[A-Za-z0-9]");
    static const QRegularExpression separator(R"([/\s;()]|\z)");

    const QString text = userAgent.trimmed();
    // Stands before the fallback, which would make "Mozilla 5.0" of it.
    if (text.startsWith(u"mozilla/", Qt::CaseInsensitive))
        return i18n::tr("Браузер");
    for (const auto& [prefix, name] : kKnownClients) {
        const QString rest = text.mid(prefix.size());
        // The prefix must end a word, so "Happening/1" is not Happ. A hyphen does end one:
        // "clash-verge/1" would pass for Clash if that entry came first.
        if (text.startsWith(prefix, Qt::CaseInsensitive) && !rest.contains(continuesWord))
            return withVersion(name, rest);
    }

    // The end of the text counts as a separator, so a lone word is accepted. Zero means that no
    // word stands at the start.
    const qsizetype wordEnd = text.indexOf(separator);
    if (wordEnd <= 0)
        return std::nullopt;
    // The rest is taken from the end of the whole word, not from the cut, so a name shortened to
    // 24 characters keeps its version.
    return withVersion(text.left(std::min(wordEnd, kLongestUnknownName)), text.mid(wordEnd));
}

}  // namespace kivo
