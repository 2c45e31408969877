#include "app/corecfg/core_refusals.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/link_outbound.h"
#include "app/corecfg/outbounds.h"
#include "app/corecfg/screening.h"

#include <QRegularExpression>

#include <cctype>

namespace kivo {
namespace {

using Refusal = std::optional<QString>;

constexpr qsizetype kShownLength = 40;

// The core's names of the TLS client greetings that it can imitate, in lower case.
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
    u"hellofirefox_99",
    u"hellofirefox_102",
    u"hellofirefox_105",
    u"hellofirefox_120",
    u"hellochrome_83",
    u"hellochrome_87",
    u"hellochrome_96",
    u"hellochrome_100",
    u"hellochrome_102",
    u"hellochrome_106_shuffle",
    u"hellochrome_120",
    u"hellochrome_131",
    u"helloios_13",
    u"helloios_14",
    u"helloedge_85",
    u"helloedge_106",
    u"hellosafari_16_0",
    u"hello360_11_0",
    u"helloqq_11_1",
    u"hellorandomized",
    u"hellorandomizedalpn",
    u"hellorandomizednoalpn",
    u"hellofirefox_auto",
    u"hellofirefox_55",
    u"hellofirefox_56",
    u"hellofirefox_63",
    u"hellofirefox_65",
    u"hellochrome_auto",
    u"hellochrome_58",
    u"hellochrome_62",
    u"hellochrome_70",
    u"hellochrome_72",
    u"helloios_auto",
    u"helloios_11_1",
    u"helloios_12_1",
    u"helloandroid_11_okhttp",
    u"helloedge_auto",
    u"hellosafari_auto",
    u"hello360_auto",
    u"hello360_7_5",
    u"helloqq_auto",
    u"hellochrome_100_psk",
    u"hellochrome_112_psk_shuf",
    u"hellochrome_114_padding_psk_shuf",
    u"hellochrome_115_pq",
    u"hellochrome_115_pq_psk",
    u"hellochrome_120_pq",
};
// Known to TLS, refused by REALITY, which must look like a browser.
constexpr QStringView kTlsOnlyFingerprints[] = {u"unsafe", u"hellogolang"};

/// A value from outside as a log line or an error text may show it: short, quoted, control characters escaped.
QString quoted(const QString& value)
{
    return QString::fromUtf8(json::encode(Json(value.left(kShownLength))));
}

const Json kAbsent;

/// The member as the core finds it: under its name in any case, the last one when there are several.
const Json& memberAnyCase(const Json& object, std::string_view name)
{
    const Json* found = &kAbsent;
    for (const auto& [key, value] : json::members(object)) {
        if (QByteArrayView(key).compare(QByteArrayView(name), Qt::CaseInsensitive) == 0)
            found = &value;
    }
    return *found;
}

QString textOf(const Json& value)
{
    return value.is_null() ? QString() : json::textForm(value);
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

// The keys are unpadded URL-safe Base64.
Refusal realityRefusal(const Json& settings)
{
    if (!settings.is_object())
        return "REALITY has no settings";
    if (!memberAnyCase(settings, "serverNames").is_null() || !memberAnyCase(settings, "shortIds").is_null())
        return "REALITY settings are a server's";
    if (const auto refusal = fingerprintRefusal(settings, true))
        return refusal;

    static const QRegularExpression kPublicKey(R"(\A[A-Za-z0-9_-]{43}\z)");
    static const QRegularExpression kShortId(R"(\A([0-9a-fA-F]{2}){0,8}\z)");
    static const QRegularExpression kVerifyKey(R"(\A([A-Za-z0-9_-]{2603})?\z)");

    const Json& publicKey = memberAnyCase(settings, "publicKey");
    if (!textOf(publicKey.is_null() ? memberAnyCase(settings, "password") : publicKey).contains(kPublicKey))
        return "the REALITY public key is not 32 bytes";
    if (!textOf(memberAnyCase(settings, "shortId")).contains(kShortId))
        return "the REALITY short id is not up to 16 hexadecimal digits";
    if (!textOf(memberAnyCase(settings, "mldsa65Verify")).contains(kVerifyKey))
        return "the REALITY ML-DSA-65 key is not 1952 bytes";
    if (const QString spiderX = textOf(memberAnyCase(settings, "spiderX")); !spiderX.isEmpty() && spiderX[0] != u'/')
        return "REALITY spiderX " + quoted(spiderX) + " does not begin with \"/\"";
    return std::nullopt;
}

Refusal xhttpRefusal(const Json& settings)
{
    if (const QString mode = textOf(memberAnyCase(settings, "mode"));
        !isOneOf(mode, {u"", u"auto", u"packet-up", u"stream-up", u"stream-one"}))
        return "xhttp mode " + quoted(mode) + " is not supported";
    if (const Json& extra = memberAnyCase(settings, "extra"); !extra.is_null() && !extra.is_object())
        return "xhttp extra is not a JSON object";
    return std::nullopt;
}

Refusal streamRefusal(const Json& stream)
{
    const QString writtenNetwork = textOf(memberAnyCase(stream, "network"));
    const QString network = memberAnyCase(stream, "network").is_null() ? "tcp" : writtenNetwork.toLower();
    if (!isOneOf(network, {u"raw", u"tcp", u"xhttp", u"splithttp", u"kcp", u"mkcp", u"grpc", u"ws", u"websocket",
                           u"httpupgrade", u"hysteria"}))
        return "transport " + quoted(writtenNetwork) + " is not supported";

    const QString writtenSecurity = textOf(memberAnyCase(stream, "security"));
    const QString security = writtenSecurity.toLower();
    if (!isOneOf(security, {u"", u"none", u"tls", u"reality"}))
        return "security " + quoted(writtenSecurity) + " is not supported";
    if (security == u"tls") {
        if (const auto refusal = fingerprintRefusal(memberAnyCase(stream, "tlsSettings"), false))
            return refusal;
    }
    if (security == u"reality") {
        if (!isOneOf(network, {u"raw", u"tcp", u"xhttp", u"splithttp", u"grpc"}))
            return "REALITY is not supported over transport " + quoted(writtenNetwork);
        if (const auto refusal = realityRefusal(memberAnyCase(stream, "realitySettings")))
            return refusal;
    }

    // The core reads these settings whatever the transport, and the first name wins over the second.
    const Json& xhttp = memberAnyCase(stream, "xhttpSettings");
    return xhttpRefusal(xhttp.is_null() ? memberAnyCase(stream, "splithttpSettings") : xhttp);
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

Refusal vlessUserRefusal(const Json& user)
{
    static const QRegularExpression kPostQuantum(R"(\Amlkem768x25519plus\.(native|xorpub|random)\.(1rtt|0rtt)\..)");
    if (!user.is_object())
        return std::nullopt;
    if (!isVlessId(textOf(memberAnyCase(user, "id"))))
        return "the VLESS id is neither a UUID nor 1 to 30 characters";
    if (const QString flow = textOf(memberAnyCase(user, "flow"));
        !isOneOf(flow, {u"", u"xtls-rprx-vision", u"xtls-rprx-vision-udp443"}))
        return "flow " + quoted(flow) + " is not supported";
    // The other form holds a key: it is not shown.
    if (const QString encryption = textOf(memberAnyCase(user, "encryption"));
        encryption != u"none" && !encryption.contains(kPostQuantum))
        return "the VLESS encryption is not supported";
    return std::nullopt;
}

Refusal balancerRefusalOf(const Json& balancer)
{
    const Json& selector = memberAnyCase(balancer, "selector");
    if ((!selector.is_null() && !selector.is_array()) ||
        !std::ranges::all_of(json::elements(selector), &Json::is_string))
        return QString("the selector is not a list of texts");
    if (json::elements(selector).empty())
        return QString("the selector is empty");
    const Json& strategy = memberAnyCase(balancer, "strategy");
    if (!strategy.is_null() && !strategy.is_object())
        return QString("the strategy is not a JSON object");
    if (const QString type = textOf(memberAnyCase(strategy, "type"));
        !isOneOf(type.toLower(), {u"", u"random", u"roundrobin", u"leastping", u"leastload"}))
        return "strategy " + quoted(type) + " is not supported";
    return std::nullopt;
}

}  // namespace

std::optional<QString> outboundRefusal(const Json& outbound)
{
    if (const auto refusal = streamRefusal(memberAnyCase(outbound, "streamSettings")))
        return refusal;
    if (textOf(memberAnyCase(outbound, "protocol")).toLower() != u"vless")
        return std::nullopt;
    const Json& servers = memberAnyCase(memberAnyCase(outbound, "settings"), "vnext");
    if (const auto count = json::elements(servers).size(); count != 1)
        return QString("VLESS needs exactly one vnext server, not %1").arg(count);
    const Json& users = memberAnyCase(firstOf(servers), "users");
    if (const auto count = json::elements(users).size(); count != 1)
        return QString("VLESS needs exactly one user, not %1").arg(count);
    return vlessUserRefusal(firstOf(users));
}

std::optional<QString> templateRefusal(const Json& serverTemplate, TemplateUse use)
{
    const Json screened = screenTemplateDocument(serverTemplate);
    for (const Json& outbound : objectsOf(expectList(screened, "outbounds"))) {
        if (const auto refusal = outboundRefusal(outbound))
            return "outbound " + quoted(tagOf(outbound)) + ": " + *refusal;
    }
    if (use == TemplateUse::automaticChoice)
        return std::nullopt;
    // Validation keeps only the balancers that have a tag.
    for (const Json& balancer : objectsOf(expectList(member(screened, "routing"), "balancers"))) {
        if (!member(balancer, "tag").is_string())
            continue;
        if (const auto refusal = balancerRefusalOf(balancer))
            return "balancer " + quoted(tagOf(balancer)) + ": " + *refusal;
    }
    return std::nullopt;
}

std::optional<QString> linkRefusal(const ServerEntry& server)
{
    return outboundRefusal(buildLinkOutbound(server, std::nullopt));
}

}  // namespace kivo
