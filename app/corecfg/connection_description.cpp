/*
 * Turns a server and its optional template into a short description for people. Where the template
 * has a proxy outbound, its settings take precedence over the parameters of the link. The log line
 * joins the transport labels with the result of the fragmentation test, and each of the two looks
 * up that outbound for itself.
 */
#include "app/corecfg/connection_description.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/outbounds.h"

#include <QHash>
#include <QStringList>

namespace kivo {

QString describeConnection(const std::optional<ConnectionFacts>& facts)
{
    if (!facts)
        return "not connected";

    QStringList parts = {"server «" + facts->server.nameWithoutFlag() + "»"};
    if (facts->fallbackOrigin)
        parts.append("fallback for «" + facts->fallbackOrigin->nameWithoutFlag() + "»");
    parts.append(describeTransport(facts->serverTemplate, facts->server));
    parts.append(facts->serverTemplate ? "panel template" : "built from the link");
    if (usesFragmentation(facts->serverTemplate, facts->server))
        parts.append("fragmentation");
    return parts.join(", ");
}

QString describeTransport(const ServerTemplate& serverTemplate, const ServerEntry& server)
{
    static const QHash<QString, QString> kProtocols = {
        {"vless", "VLESS"},         {"vmess", "VMess"}, {"trojan", "Trojan"}, {"shadowsocks", "Shadowsocks"},
        {"hysteria", "Hysteria 2"},
    };
    static const QHash<QString, QString> kNetworks = {
        {"tcp", "TCP"},
        {"raw", "TCP"},
        {"xhttp", "XHTTP"},
        {"splithttp", "XHTTP"},
        {"ws", "WebSocket"},
        {"grpc", "gRPC"},
        {"httpupgrade", "HTTPUpgrade"},
        {"kcp", "mKCP"},
    };
    static const QHash<QString, QString> kSecurities = {{"reality", "Reality"}, {"tls", "TLS"}};

    QString protocol = server.protocol;
    // The link's values are the starting point, and a link without "type" counts as TCP.
    QString network = server.params.value("type", "tcp");
    QString security = server.params.value("security");
    if (const Json* outbound = serverTemplate ? templateProxyOutbound(*serverTemplate) : nullptr) {
        const Json& stream = member(*outbound, "streamSettings");
        // The protocol is taken from the template alone, while network and security keep the
        // link's value where the template has no text. With "ws" and "tls" in the link, and a
        // "vless" outbound that has the network "raw" and no security, the result is "VLESS · TCP
        // · TLS".
        protocol = json::textForm(member(*outbound, "protocol"));
        network = json::text(member(stream, "network")).value_or(network);
        security = json::text(member(stream, "security")).value_or(security);
    }

    QStringList labels = {kProtocols.value(protocol, protocol)};
    if (protocol != u"hysteria")
        labels.append(kNetworks.value(network, network));
    // An unknown protocol or network is shown as it is written, but a security outside the table
    // gets no label.
    if (kSecurities.contains(security))
        labels.append(kSecurities.value(security));
    return labels.join(" · ");
}

bool usesFragmentation(const ServerTemplate& serverTemplate, const ServerEntry& server)
{
    if (!serverTemplate)
        return server.params.value("fm").contains(u"fragment");

    // From here on the link's "fm" no longer counts, even when the template has no proxy outbound.
    const Json* outbound = templateProxyOutbound(*serverTemplate);
    if (!outbound)
        return false;
    const Json& stream = member(*outbound, "streamSettings");
    if (json::textForm(member(member(stream, "finalmask"), "tcp")).contains(u"fragment"))
        return true;

    // The other form: `dialerProxy` names a second outbound by its tag, and that one's settings
    // hold a non-null "fragment". A tag that no outbound has gives false.
    const auto dialerTag = json::text(member(member(stream, "sockopt"), "dialerProxy"));
    const Json* dialer = dialerTag ? findTagged(member(*serverTemplate, "outbounds"), *dialerTag) : nullptr;
    return dialer && !member(member(*dialer, "settings"), "fragment").is_null();
}

}  // namespace kivo
