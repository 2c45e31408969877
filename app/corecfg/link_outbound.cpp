#include "app/corecfg/link_outbound.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/outbounds.h"
#include "app/corecfg/screening.h"

#include <QRegularExpression>
#include <QStringList>

namespace kivo {
namespace {

/// A link's parameters as JSON values: null when absent, for `dropNullValues` to leave out.
class Parameters {
public:
    explicit Parameters(const ServerEntry& server) : values_(server.params) {}

    QString text(const char* name, const QString& fallback = {}) const
    {
        const QString value = values_.value(name);
        return value.isEmpty() ? fallback : value;
    }

    Json operator[](const char* name) const { return text(name).isEmpty() ? Json() : Json(text(name)); }
    Json list(const char* name) const { return text(name).isEmpty() ? Json() : Json(text(name).split(',')); }
    Json fragment(const char* name) const
    {
        return screenJsonFragment(json::parse(text(name).toUtf8()).value_or(nullptr));
    }

    Json finalMask() const
    {
        Json mask = fragment("fm");
        return mask.is_object() ? mask : Json();
    }

private:
    QMap<QString, QString> values_;
};

Json normalizePinnedCertList(const QString& text)
{
    static const QRegularExpression kSha256(R"(^[0-9a-fA-F]{64}\z)");

    QStringList pins;
    for (const QString& piece : text.split(',')) {
        const QString pin = piece.trimmed().remove(':');
        if (pin.isEmpty())
            continue;
        if (!pin.contains(kSha256))
            return nullptr;
        pins.append(pin);
    }
    return pins.isEmpty() ? Json() : Json(pins.join(','));
}

Json realitySettings(const Parameters& link)
{
    return dropNullValues({
        {"serverName", link["sni"]},
        {"fingerprint", link.text("fp", "chrome")},
        {"publicKey", link["pbk"]},
        {"shortId", link.text("sid")},
        {"spiderX", link["spx"]},
        {"mldsa65Verify", link["pqv"]},
    });
}

Json tlsSettings(const Parameters& link, const QString& host)
{
    return dropNullValues({
        {"serverName", link.text("sni", link.text("host", host))},
        {"fingerprint", link["fp"]},
        {"alpn", link.list("alpn")},
        {"pinnedPeerCertSha256", normalizePinnedCertList(link.text("pcs"))},
        {"verifyPeerCertByName", link["vcn"]},
    });
}

/// The value of the member "<network>Settings", or null.
Json transportSettings(const QString& network, const Parameters& link)
{
    const QString path = link.text("path", "/");
    if (network == u"ws" || network == u"httpupgrade")
        return dropNullValues({{"path", path}, {"host", link["host"]}});
    if (network == u"xhttp")
        return dropNullValues(
            {{"path", path}, {"host", link["host"]}, {"mode", link["mode"]}, {"extra", link.fragment("extra")}});
    if (network == u"grpc") {
        return dropNullValues({{"serviceName", link.text("serviceName")},
                               {"authority", link["authority"]},
                               {"multiMode", link["mode"] == "multi"}});
    }
    if (network == u"tcp" && link["headerType"] == "http") {
        Json request = {{"path", Json::array({path})}};
        if (!link["host"].is_null())
            request["headers"]["Host"] = link.list("host");
        return {{"header", {{"type", "http"}, {"request", std::move(request)}}}};
    }
    return nullptr;
}

QString networkOf(const Parameters& link)
{
    const QString type = link.text("type", "tcp");
    if (type == u"raw")
        return "tcp";
    return type == u"splithttp" ? "xhttp" : type;
}

Json buildVlessOutbound(const ServerEntry& server, const QString& address)
{
    const Parameters link(server);
    const QString network = networkOf(link);
    const QString security = link.text("security", "none");

    const Json user =
        dropNullValues({{"id", server.uuid}, {"encryption", link.text("encryption", "none")}, {"flow", link["flow"]}});
    const Json endpoint = {{"address", address}, {"port", server.port}, {"users", Json::array({user})}};
    const Json stream = dropNullValues({
        {"network", network},
        {"security", security},
        {"finalmask", link.finalMask()},
        {"realitySettings", security == u"reality" ? realitySettings(link) : Json()},
        {"tlsSettings", security == u"tls" ? tlsSettings(link, server.address) : Json()},
        {network.toStdString() + "Settings", transportSettings(network, link)},
    });
    return {{"tag", kProxyTag},
            {"protocol", "vless"},
            {"settings", {{"vnext", Json::array({endpoint})}}},
            {"streamSettings", stream}};
}

Json hysteriaMask(const Parameters& link)
{
    Json mask = link.finalMask();
    if (mask.is_null() && link["obfs"] == "salamander")
        mask["udp"].push_back({{"type", "salamander"}, {"settings", {{"password", link.text("obfs-password")}}}});
    return mask;
}

Json buildHysteria2Outbound(const ServerEntry& server, const QString& address)
{
    const Parameters link(server);
    const Json tls = dropNullValues({
        {"serverName", link.text("sni", link.text("peer", server.address))},
        {"alpn", link.text("alpn", "h3").split(',')},
        {"pinnedPeerCertSha256", normalizePinnedCertList(link.text("pinSHA256", link.text("pcs")))},
        {"verifyPeerCertByName", link["vcn"]},
    });
    const Json stream = dropNullValues({
        {"network", "hysteria"},
        {"security", "tls"},
        {"tlsSettings", tls},
        {"hysteriaSettings", {{"version", 2}, {"auth", server.uuid}}},
        {"finalmask", hysteriaMask(link)},
    });
    return {{"tag", kProxyTag},
            {"protocol", "hysteria"},
            {"settings", {{"version", 2}, {"address", address}, {"port", server.port}}},
            {"streamSettings", stream}};
}

}  // namespace

Json buildLinkOutbound(const ServerEntry& server, const std::optional<QString>& resolvedAddress)
{
    const QString address = resolvedAddress.value_or(server.address);
    return server.isHysteria() ? buildHysteria2Outbound(server, address) : buildVlessOutbound(server, address);
}

}  // namespace kivo
