#include "app/corecfg/core_refusals.h"

#include "app/base/codecs.h"
#include "app/base/ip_address.h"
#include "app/corecfg/config_json.h"
#include "app/corecfg/core_schema.h"
#include "app/corecfg/link_outbound.h"
#include "app/corecfg/outbounds.h"
#include "app/corecfg/regex_syntax.h"
#include "app/corecfg/screening.h"

#include <QRegularExpression>
#include <QSet>

#include <cctype>

namespace kivo {
namespace {

// What the core's table of keys and types cannot say: values that its builders take apart, and what one part of a
// document demands of another. The table judges first; these rules follow it.

using Refusal = std::optional<QString>;

constexpr qsizetype kShownLength = 40;

// The core's three maps of the TLS client greetings that it imitates, in lower case: its short names, the names of
// the greetings of its current library, and the older ones that it still knows.
constexpr QStringView kFingerprints[] = {
    u"chrome",
    u"firefox",
    u"safari",
    u"ios",
    u"android",
    u"edge",
    u"360",
    u"qq",
    u"random",
    u"randomized",
    u"randomizednoalpn",
    // The current greetings.
    u"hellofirefox_120",
    u"hellofirefox_148",
    u"hellochrome_120",
    u"hellochrome_131",
    u"hellochrome_133",
    u"helloios_13",
    u"helloios_14",
    u"helloedge_106",
    u"hellosafari_26_3",
    u"hello360_11_0",
    u"helloqq_11_1",
    // The older ones.
    u"hellorandomized",
    u"hellorandomizedalpn",
    u"hellorandomizednoalpn",
    u"hellofirefox_auto",
    u"hellofirefox_55",
    u"hellofirefox_56",
    u"hellofirefox_63",
    u"hellofirefox_65",
    u"hellofirefox_99",
    u"hellofirefox_102",
    u"hellofirefox_105",
    u"hellochrome_auto",
    u"hellochrome_58",
    u"hellochrome_62",
    u"hellochrome_70",
    u"hellochrome_72",
    u"hellochrome_83",
    u"hellochrome_87",
    u"hellochrome_96",
    u"hellochrome_100",
    u"hellochrome_102",
    u"hellochrome_106_shuffle",
    u"hellochrome_100_psk",
    u"hellochrome_112_psk_shuf",
    u"hellochrome_114_padding_psk_shuf",
    u"hellochrome_115_pq",
    u"hellochrome_115_pq_psk",
    u"hellochrome_120_pq",
    u"helloios_auto",
    u"helloios_11_1",
    u"helloios_12_1",
    u"helloandroid_11_okhttp",
    u"helloedge_85",
    u"helloedge_auto",
    u"hellosafari_16_0",
    u"hellosafari_auto",
    u"hello360_auto",
    u"hello360_7_5",
    u"helloqq_auto",
};
// Known to TLS, refused by REALITY, which must look like a browser.
constexpr QStringView kTlsOnlyFingerprints[] = {u"unsafe", u"hellogolang"};

/// A value from outside as a log line or an error text may show it: short, quoted, control characters escaped.
QString quoted(const QString& value)
{
    return QString::fromUtf8(json::encode(Json(value.left(kShownLength))));
}

const Json kAbsent;

QString textOf(const Json& value)
{
    return value.is_null() ? QString() : json::textForm(value);
}

QString lowerTextOf(const Json& value)
{
    return textOf(value).toLower();
}

const Json& firstOf(const Json& list)
{
    const auto& items = json::elements(list);
    return items.empty() ? kAbsent : items.front();
}

bool isKnownFingerprint(const QString& name, bool reality)
{
    const auto listed = [&](const auto& names) { return std::ranges::find(names, name) != std::end(names); };
    return name.isEmpty() || listed(kFingerprints) || (!reality && listed(kTlsOnlyFingerprints));
}

Refusal fingerprintRefusal(const Json& settings, bool reality)
{
    const QString fingerprint = textOf(memberAnyCase(settings, "fingerprint"));
    if (isKnownFingerprint(fingerprint.toLower(), reality))
        return std::nullopt;
    return "fingerprint " + quoted(fingerprint) + " is not supported";
}

/// Unpadded URL-safe Base64 of one of these sizes.
bool isRawUrlBase64(const QString& text, std::initializer_list<qsizetype> sizes)
{
    static const QRegularExpression kAlphabet(R"(\A[A-Za-z0-9_-]*\z)");
    if (!text.contains(kAlphabet) || text.size() % 4 == 1)
        return false;
    const qsizetype bytes = text.size() * 3 / 4;
    return std::ranges::find(sizes, bytes) != sizes.end();
}

Refusal realityRefusal(const Json& settings)
{
    if (!settings.is_object() || settings.empty())
        return "REALITY has no settings";
    if (!memberAnyCase(settings, "serverNames").is_null() || !memberAnyCase(settings, "shortIds").is_null())
        return "REALITY settings are a server's";
    if (const auto refusal = fingerprintRefusal(settings, true))
        return refusal;

    static const QRegularExpression kShortId(R"(\A([0-9a-fA-F]{2}){0,8}\z)");
    const Json& publicKey = memberAnyCase(settings, "publicKey");
    if (!isRawUrlBase64(textOf(publicKey.is_null() ? memberAnyCase(settings, "password") : publicKey), {32}))
        return "the REALITY public key is not 32 bytes";
    if (!textOf(memberAnyCase(settings, "shortId")).contains(kShortId))
        return "the REALITY short id is not up to 16 hexadecimal digits";
    if (const QString key = textOf(memberAnyCase(settings, "mldsa65Verify"));
        !key.isEmpty() && !isRawUrlBase64(key, {1952}))
        return "the REALITY ML-DSA-65 key is not 1952 bytes";
    if (const QString spiderX = textOf(memberAnyCase(settings, "spiderX")); !spiderX.isEmpty() && spiderX[0] != u'/')
        return "REALITY spiderX " + quoted(spiderX) + " does not begin with \"/\"";
    return std::nullopt;
}

// The masks that the core knows, in lower case; "header-" names a family.
bool isKnownMask(const QString& type)
{
    return type.startsWith(u"header-") || isOneOf(type, {u"mkcp-original", u"mkcp-aes128gcm", u"salamander", u"noise",
                                                         u"fragment", u"sudoku", u"xdns", u"xicmp"});
}

Refusal finalMaskRefusal(const Json& finalMask)
{
    for (const char* layer : {"tcp", "udp"}) {
        for (const Json& mask : json::elements(memberAnyCase(finalMask, layer))) {
            if (const QString type = textOf(memberAnyCase(mask, "type")); !isKnownMask(type.toLower()))
                return "the mask " + quoted(type) + " is not supported";
        }
    }
    return std::nullopt;
}

Refusal streamRefusal(const Json& stream, const QString& protocol)
{
    const Json& written = memberAnyCase(stream, "network");
    const QString network = written.is_null() ? "tcp" : lowerTextOf(written);
    const QString security = lowerTextOf(memberAnyCase(stream, "security"));
    if (security == u"tls") {
        if (const auto refusal = fingerprintRefusal(memberAnyCase(stream, "tlsSettings"), false))
            return refusal;
    }
    if (security == u"reality") {
        if (!isOneOf(network, {u"raw", u"tcp", u"xhttp", u"splithttp", u"grpc"}))
            return "REALITY is not supported over transport " + quoted(textOf(written));
        if (const auto refusal = realityRefusal(memberAnyCase(stream, "realitySettings")))
            return refusal;
    }
    // The core builds every transport's settings that the stream holds, whichever transport it uses.
    if (const Json& kcp = memberAnyCase(stream, "kcpSettings");
        !memberAnyCase(kcp, "header").is_null() || !memberAnyCase(kcp, "seed").is_null())
        return QString("mKCP takes no header or seed");
    if (protocol == u"hysteria" && network != u"hysteria")
        return "Hysteria needs the transport \"hysteria\", not " + quoted(textOf(written));
    if (const Json& hysteria = memberAnyCase(stream, "hysteriaSettings"); !hysteria.is_null()) {
        if (memberAnyCase(hysteria, "version") != 2)
            return QString("the Hysteria transport needs version 2");
        const Json& idle = memberAnyCase(hysteria, "udpIdleTimeout");
        if (!idle.is_null() && (idle.get<qint64>() < 2 || idle.get<qint64>() > 600))
            return QString("the Hysteria UDP idle time is not 2 to 600 seconds");
    }

    for (const char* name : {"tcpSettings", "rawSettings"}) {
        const Json& header = memberAnyCase(memberAnyCase(stream, name), "header");
        if (!header.is_null() && !header.is_object())
            return QString("the TCP header is not a JSON object");
        const QString type = lowerTextOf(memberAnyCase(header, "type"));
        if (!header.is_null() && !isOneOf(type, {u"", u"none", u"http"}))
            return "the TCP header " + quoted(textOf(memberAnyCase(header, "type"))) + " is not supported";
        // The HTTP header is the table's "Authenticator", its request and response.
        if (type == u"http") {
            if (auto refusal = schemaRefusal("Authenticator", header, QString(name) + ".header"))
                return refusal;
        }
    }
    if (const auto refusal = finalMaskRefusal(memberAnyCase(stream, "finalmask")))
        return refusal;
    if (const Json& fastOpen = memberAnyCase(memberAnyCase(stream, "sockopt"), "tcpFastOpen");
        !fastOpen.is_null() && !fastOpen.is_boolean() && !fastOpen.is_number_integer() &&
        !fastOpen.is_number_unsigned())
        return QString("tcpFastOpen is neither true, false nor a number");
    // XHTTP's download leg is a stream of its own, also where "extra" brings it.
    for (const char* name : {"xhttpSettings", "splithttpSettings"}) {
        const Json& xhttp = memberAnyCase(stream, name);
        for (const Json* settings : {&xhttp, &memberAnyCase(xhttp, "extra")}) {
            if (const Json& download = memberAnyCase(*settings, "downloadSettings"); download.is_object()) {
                if (const auto refusal = streamRefusal(download, {}))
                    return "downloadSettings: " + *refusal;
            }
        }
    }
    return std::nullopt;
}

/// An id that is 1 to 30 bytes long stands for the UUID made from it; a longer one must be a UUID, where the core
/// takes each dash as optional.
bool isVlessId(const QString& id)
{
    const QByteArray text = id.toUtf8();
    if (!text.isEmpty() && text.size() <= 30)
        return true;
    if (text.size() < 32 || text.size() > 36)
        return false;
    qsizetype at = 0;
    for (const qsizetype group : {8, 4, 4, 4, 12}) {
        if (at < text.size() && text[at] == '-')
            ++at;
        const QByteArray digits = text.mid(at, group);
        if (digits.size() < group || !std::ranges::all_of(digits, [](char c) { return std::isxdigit(uchar(c)); }))
            return false;
        at += group;
    }
    return true;
}

/// "none", or the post-quantum form: its mode and round trips, then parts. Parts under 20 characters set the padding
/// and come first; every longer one is a key, unpadded URL-safe Base64 of 32 or 1184 bytes. Without a key the core
/// crashes.
bool isVlessEncryption(const QString& encryption)
{
    static const QRegularExpression kHead(R"(\Amlkem768x25519plus\.(native|xorpub|random)\.(1rtt|0rtt)\.)");
    static const QRegularExpression kPadding(R"(\A\d+-\d+-\d+\z)");
    if (encryption == u"none")
        return true;
    const auto head = kHead.match(encryption);
    if (!head.hasMatch())
        return false;
    bool keys = false;
    for (const QString& part : encryption.mid(head.capturedLength()).split('.')) {
        if (part.size() >= 20) {
            if (!isRawUrlBase64(part, {32, 1184}))
                return false;
            keys = true;
        } else if (keys || !part.contains(kPadding)) {
            return false;
        }
    }
    return keys;
}

Refusal vlessUserRefusal(const Json& user)
{
    if (!user.is_object())
        return std::nullopt;
    if (!isVlessId(textOf(memberAnyCase(user, "id"))))
        return "the VLESS id is neither a UUID nor 1 to 30 characters";
    if (const QString flow = textOf(memberAnyCase(user, "flow"));
        !isOneOf(flow, {u"", u"xtls-rprx-vision", u"xtls-rprx-vision-udp443"}))
        return "flow " + quoted(flow) + " is not supported";
    // The other form holds a key: it is not shown.
    if (!isVlessEncryption(textOf(memberAnyCase(user, "encryption"))))
        return "the VLESS encryption is not supported";
    return std::nullopt;
}

Refusal vlessRefusal(const Json& settings)
{
    // The flat form: the settings are the server and its user.
    if (!memberAnyCase(settings, "address").is_null())
        return vlessUserRefusal(settings);
    const Json& servers = memberAnyCase(settings, "vnext");
    if (const auto count = json::elements(servers).size(); count != 1)
        return QString("VLESS needs exactly one vnext server, not %1").arg(count);
    if (memberAnyCase(firstOf(servers), "address").is_null())
        return QString("the VLESS server has no address");
    const Json& users = memberAnyCase(firstOf(servers), "users");
    if (const auto count = json::elements(users).size(); count != 1)
        return QString("VLESS needs exactly one user, not %1").arg(count);
    return vlessUserRefusal(firstOf(users));
}

/// VMess, trojan and Shadowsocks: one server, in a list or in the settings themselves, that has an address.
Refusal singleServerRefusal(const Json& settings, const char* list, const QString& protocol)
{
    const Json& servers = memberAnyCase(settings, list);
    if (!memberAnyCase(settings, "address").is_null() && servers.is_null())
        return std::nullopt;
    if (const auto count = json::elements(servers).size(); count != 1)
        return QString("%1 needs exactly one server, not %2").arg(protocol).arg(count);
    if (memberAnyCase(firstOf(servers), "address").is_null())
        return protocol + " server has no address";
    return std::nullopt;
}

Refusal passwordRefusal(const Json& settings, const QString& protocol)
{
    const Json& servers = memberAnyCase(settings, "servers");
    const Json& server = servers.is_null() ? settings : firstOf(servers);
    if (textOf(memberAnyCase(server, "password")).isEmpty())
        return protocol + " has no password";
    return std::nullopt;
}

Refusal vmessRefusal(const Json& settings)
{
    // The flat form: the settings are the server and its user.
    const bool flat = !memberAnyCase(settings, "address").is_null();
    if (const auto refusal = flat ? std::nullopt : singleServerRefusal(settings, "vnext", "VMess"))
        return refusal;
    const Json& users = memberAnyCase(firstOf(memberAnyCase(settings, "vnext")), "users");
    if (const auto count = json::elements(users).size(); !flat && count != 1)
        return QString("VMess needs exactly one user, not %1").arg(count);
    const Json& user = flat ? settings : firstOf(users);
    if (!isVlessId(textOf(memberAnyCase(user, "id"))))
        return QString("the VMess id is neither a UUID nor 1 to 30 characters");
    return std::nullopt;
}

/// Socks and HTTP: the core crashes on a server without an address.
Refusal proxyServersRefusal(const Json& settings, const QString& protocol)
{
    const Json& servers = memberAnyCase(settings, "servers");
    for (const Json& server : servers.is_null() ? Json::array({settings}) : servers) {
        if (memberAnyCase(server, "address").is_null())
            return protocol + " server has no address";
    }
    return std::nullopt;
}

Refusal blackholeRefusal(const Json& settings)
{
    const Json& response = memberAnyCase(settings, "response");
    if (response.is_null())
        return std::nullopt;
    if (!response.is_object() || !isOneOf(lowerTextOf(memberAnyCase(response, "type")), {u"none", u"http"}))
        return QString("the black hole's response is neither \"none\" nor \"http\"");
    return std::nullopt;
}

/// "a-b" or "a", whole numbers; none for anything else.
std::optional<std::pair<qint64, qint64>> rangeOf(const Json& value)
{
    static const QRegularExpression kRange(R"(\A\s*(\d+)\s*(?:-\s*(\d+)\s*)?\z)");
    if (value.is_number_integer() || value.is_number_unsigned())
        return std::pair(value.get<qint64>(), value.get<qint64>());
    const auto match = kRange.match(textOf(value));
    if (!value.is_string() || !match.hasMatch())
        return std::nullopt;
    const qint64 low = match.captured(1).toLongLong();
    return std::pair(low, match.hasCaptured(2) ? match.captured(2).toLongLong() : low);
}

Refusal freedomRefusal(const Json& settings)
{
    static const QRegularExpression kHostAndPort(R"(:\d+\z)");
    if (const QString redirect = textOf(memberAnyCase(settings, "redirect"));
        !redirect.isEmpty() && !redirect.contains(kHostAndPort))
        return "redirect " + quoted(redirect) + " has no port";
    if (const Json& fragment = memberAnyCase(settings, "fragment"); fragment.is_object()) {
        const Json& packets = memberAnyCase(fragment, "packets");
        if (!isOneOf(textOf(packets), {u"", u"tlshello"}) && !rangeOf(packets))
            return "fragment packets " + quoted(textOf(packets)) + " are neither \"tlshello\" nor a range";
        const auto length = rangeOf(memberAnyCase(fragment, "length"));
        if (!length || length->first == 0)
            return QString("the fragment length is not a range above 0");
        if (memberAnyCase(fragment, "interval").is_null())
            return QString("the fragment has no interval");
    }
    // The table judges the types of the noises given; one without a type is of none that the core knows.
    std::vector<const Json*> noises;
    for (const Json& noise : json::elements(memberAnyCase(settings, "noises")))
        noises.push_back(&noise);
    if (const Json& noise = memberAnyCase(settings, "noise"); noise.is_object())
        noises.push_back(&noise);
    for (const Json* noise : noises) {
        const QString type = lowerTextOf(memberAnyCase(*noise, "type"));
        if (type.isEmpty())
            return QString("a noise has no type");
        const auto length = rangeOf(memberAnyCase(*noise, "packet"));
        if (type == u"rand" && (!length || length->first == 0 || length->second == 0))
            return QString("a random noise packet's length is not a range above 0");
    }
    return std::nullopt;
}

// A cipher method, and for a 2022 method a key that is Base64 of its key size; a client may give the server's key and
// its own, joined by ":".
Refusal shadowsocksRefusal(const Json& settings)
{
    const Json& servers = memberAnyCase(settings, "servers");
    const Json& server = servers.is_null() ? settings : firstOf(servers);
    const QString method = lowerTextOf(memberAnyCase(server, "method"));
    // The table judges a method that is given; one left out is the empty name, which no cipher has.
    if (method.isEmpty())
        return QString("Shadowsocks has no cipher method");
    if (!method.startsWith(u"2022-"))
        return std::nullopt;
    const qsizetype size = method.contains(u"aes-128") ? 16 : 32;
    for (const QString& key : textOf(memberAnyCase(server, "password")).split(':')) {
        if (decodeBase64(key).value_or(QByteArray()).size() < size)
            return QString("the Shadowsocks 2022 key is not %1 bytes of Base64").arg(size);
    }
    return std::nullopt;
}

Refusal settingsRefusal(const QString& protocol, const Json& settings)
{
    if (protocol == u"vless")
        return vlessRefusal(settings);
    if (protocol == u"vmess")
        return vmessRefusal(settings);
    if (protocol == u"trojan" || protocol == u"shadowsocks") {
        const QString name = protocol == u"trojan" ? "Trojan" : "Shadowsocks";
        if (const auto refusal = singleServerRefusal(settings, "servers", name))
            return refusal;
        if (const auto refusal = passwordRefusal(settings, name))
            return refusal;
        return protocol == u"shadowsocks" ? shadowsocksRefusal(settings) : std::nullopt;
    }
    if (protocol == u"socks" || protocol == u"http")
        return proxyServersRefusal(settings, protocol == u"http" ? "HTTP" : "socks");
    if (protocol == u"blackhole")
        return blackholeRefusal(settings);
    if (protocol == u"freedom")
        return freedomRefusal(settings);
    return std::nullopt;
}

/// The side rules of one outbound, once the table has taken its types.
Refusal ruleRefusal(const Json& outbound)
{
    const QString protocol = lowerTextOf(memberAnyCase(outbound, "protocol"));
    if (protocol.isEmpty())
        return QString("the outbound has no protocol");
    if (const auto refusal = streamRefusal(memberAnyCase(outbound, "streamSettings"), protocol))
        return refusal;
    return settingsRefusal(protocol, memberAnyCase(outbound, "settings"));
}

Refusal judgedOutbound(const Json& outbound, const QString& path)
{
    if (auto refusal = schemaRefusal("outbound", outbound, path))
        return refusal;
    if (const auto refusal = ruleRefusal(outbound))
        return path.isEmpty() ? *refusal : path + ": " + *refusal;
    return std::nullopt;
}

bool hasObservatory(const Json& document)
{
    return !memberAnyCase(document, "observatory").is_null() || !memberAnyCase(document, "burstObservatory").is_null();
}

Refusal balancerRefusal(const Json& balancer, bool observed)
{
    const Json& selector = memberAnyCase(balancer, "selector");
    if (selector.is_array() ? selector.empty() : textOf(selector).isEmpty())
        return QString("the selector is empty");
    const QString strategy = lowerTextOf(memberAnyCase(memberAnyCase(balancer, "strategy"), "type"));
    const bool measures = isOneOf(strategy, {u"leastping", u"leastload"});
    if (!observed && (measures || !textOf(memberAnyCase(balancer, "fallbackTag")).isEmpty()))
        return measures ? "strategy " + quoted(strategy) + " needs an observatory"
                        : QString("a fallback needs an observatory");
    return std::nullopt;
}

bool isAddressOrAbsent(const Json& value)
{
    return value.is_null() || IpAddress::parse(textOf(value)).has_value();
}

/// An address or a network as the core reads a text of one: it takes spaces around it, an IPv6 address in brackets and
/// an empty prefix length. A geo list stands for its addresses.
bool isCoreNetworkText(const QString& text)
{
    static const QRegularExpression kLength(R"(\A[0-9]*\z)");
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u"geoip:", Qt::CaseInsensitive) || trimmed.startsWith(u"ext:", Qt::CaseInsensitive))
        return true;
    const qsizetype slash = trimmed.indexOf(u'/');
    QString address = slash < 0 ? trimmed : trimmed.left(slash);
    const QString length = slash < 0 ? QString() : trimmed.mid(slash + 1);
    if (address.startsWith(u'[') && address.endsWith(u']'))
        address = address.mid(1, address.size() - 2);
    const auto parsed = IpAddress::parse(address);
    return parsed && length.contains(kLength) &&
           (length.isEmpty() || length.toUInt() <= (parsed->unmapped().isV4() ? 32u : 128u));
}

/// The lists of a DNS server that screening checks, when given as one text, which the core reads as a list of it.
Refusal dnsServerTextRefusal(const Json& server)
{
    for (const char* key : {"expectIPs", "expectedIPs", "unexpectedIPs"}) {
        if (const Json& value = memberAnyCase(server, key); value.is_string() && !isCoreNetworkText(textOf(value)))
            return QString("%1: %2 is not an IP address or network").arg(key, quoted(textOf(value)));
    }
    constexpr QStringView kRegexPrefix = u"regexp:";
    if (const QString domain = textOf(memberAnyCase(server, "domains"));
        memberAnyCase(server, "domains").is_string() && domain.startsWith(kRegexPrefix, Qt::CaseInsensitive) &&
        !isCoreRegexSyntax(QStringView(domain).mid(kRegexPrefix.size())))
        return "domains: the core cannot read the pattern " + quoted(domain);
    return std::nullopt;
}

/// A DNS server given as text is an address or a URL; a port belongs in "port". A client address is an address.
Refusal dnsRefusal(const Json& dns)
{
    if (!isAddressOrAbsent(memberAnyCase(dns, "clientIp")))
        return "dns.clientIp: " + quoted(textOf(memberAnyCase(dns, "clientIp"))) + " is not an IP address";
    static const QRegularExpression kHostAndPort(R"(\A(\[[0-9A-Fa-f:.]+\]|[^/:\[\]]+):\d+\z)");
    const Json& servers = memberAnyCase(dns, "servers");
    for (size_t i = 0; i < json::elements(servers).size(); ++i) {
        const Json& server = servers[i];
        const QString address = textOf(server.is_object() ? memberAnyCase(server, "address") : server);
        if ((server.is_string() || server.is_object()) && address.contains(kHostAndPort))
            return QString("dns.servers[%1]: the address %2 has a port; it belongs in \"port\"")
                .arg(i)
                .arg(quoted(address));
        if (!isAddressOrAbsent(memberAnyCase(server, "clientIp")))
            return QString("dns.servers[%1].clientIp: %2 is not an IP address")
                .arg(i)
                .arg(quoted(textOf(memberAnyCase(server, "clientIp"))));
        if (const auto refusal = dnsServerTextRefusal(server))
            return QString("dns.servers[%1].").arg(i) + *refusal;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> outboundRefusal(const Json& outbound)
{
    return judgedOutbound(outbound, {});
}

std::optional<QString> templateRefusal(const Json& serverTemplate, TemplateUse use)
{
    Json screened = screenTemplateDocument(serverTemplate);
    // Pinned to one server, an automatic choice loses its balancers and observatories. Validation keeps only the
    // balancers that have a tag.
    if (use == TemplateUse::automaticChoice) {
        screened.erase("observatory");
        screened.erase("burstObservatory");
    }
    if (Json* routing = editableObject(screened, "routing"); routing && use == TemplateUse::automaticChoice)
        routing->erase("balancers");
    else if (Json* balancers = routing ? editableList(*routing, "balancers") : nullptr)
        std::erase_if(balancers->get_ref<Json::array_t&>(),
                      [](const Json& b) { return !member(b, "tag").is_string(); });
    // The outbounds first, one by one, as the core builds them.
    Json sections = screened;
    sections.erase("outbounds");
    QSet<QString> tags;
    const Json& outbounds = expectList(screened, "outbounds");
    for (size_t i = 0; i < json::elements(outbounds).size(); ++i) {
        const QString path = QString("outbounds[%1]").arg(i);
        if (!outbounds[i].is_object())
            continue;  // Validation leaves it out.
        if (const auto refusal = judgedOutbound(outbounds[i], path))
            return refusal;
        const QString tag = textOf(memberAnyCase(outbounds[i], "tag"));
        if (!tag.isEmpty() && tags.contains(tag))
            return path + ": the tag " + quoted(tag) + " is already taken";
        tags.insert(tag);
    }
    if (auto refusal = schemaRefusal("document", sections, {}))
        return refusal;
    if (const auto refusal = dnsRefusal(member(screened, "dns")))
        return refusal;
    const Json& balancers = member(member(screened, "routing"), "balancers");
    for (size_t i = 0; i < json::elements(balancers).size(); ++i) {
        if (const auto refusal = balancerRefusal(balancers[i], hasObservatory(screened)))
            return QString("routing.balancers[%1]: ").arg(i) + *refusal;
    }
    return std::nullopt;
}

std::optional<QString> linkRefusal(const ServerEntry& server)
{
    return outboundRefusal(buildLinkOutbound(server, std::nullopt));
}

}  // namespace kivo
