/*
 * Checks how a share link or a panel template turns into outbounds, and which template and
 * description a server gets. The link tests compare the result with complete JSON, while the
 * template tests build a small panel document, pass it through a builder and look at tags,
 * addresses and references between outbounds. Addresses come from a prepared map, so no name is
 * looked up. The expected documents also fix what is dropped, such as unusable parameters and
 * outbounds that nothing leads to.
 */
#include "app/corecfg/connection_description.h"
#include "app/corecfg/core_config.h"
#include "app/corecfg/link_outbound.h"
#include "app/corecfg/ping_config.h"
#include "app/corecfg/server_outbounds.h"
#include "app/corecfg/template_choice.h"
#include "tests/fakes/corecfg/panel.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// The second argument is the address to dial. It takes the place of the link's host in the
// settings, while TLS names still come from the link.
Json outboundOf(const QString& link)
{
    return buildLinkOutbound(parseServerLink(link).value(), "192.0.2.1");
}

TEST(LinkOutbound, VlessParametersBecomeStreamSettings)
{
    // Each pair is a query and the stream settings it must give. With no sni the TLS name is the
    // host parameter, as in the ws case, or else h.test. An fm that is not an object, such as []
    // or a lone brace, is ignored. From extra and fm the members keyFile and api are removed and
    // the rest is kept. An unknown transport, as in type=tls, passes through without settings of
    // its own.
    const std::pair<const char*, const char*> kCases[] = {
        {"type=raw&security=reality&pbk=K&sni=&fm=[]",
         R"({"network":"tcp","security":"reality","realitySettings":{"fingerprint":"chrome","publicKey":"K","shortId":""}})"},
        {"security=tls&alpn=h2,h3&pcs=abc",
         R"({"network":"tcp","security":"tls","tlsSettings":{"serverName":"h.test","alpn":["h2","h3"]}})"},
        {"type=ws&security=tls&host=cdn&path=%2Fw",
         R"({"network":"ws","security":"tls","tlsSettings":{"serverName":"cdn"},"wsSettings":{"path":"/w","host":"cdn"}})"},
        {"type=grpc&fm={",
         R"({"network":"grpc","security":"none","grpcSettings":{"serviceName":"","multiMode":false}})"},
        {R"(type=splithttp&mode=auto&extra={"a":1,"keyFile":"x"}&fm={"tcp":[],"api":1})",
         R"({"network":"xhttp","security":"none","finalmask":{"tcp":[]},"xhttpSettings":{"path":"/","mode":"auto","extra":{"a":1}}})"},
        {"headerType=http&host=a,b",
         R"({"network":"tcp","security":"none","tcpSettings":{"header":{"type":"http","request":{"path":["/"],"headers":{"Host":["a","b"]}}}}})"},
        {"type=tls&security=tls", R"({"network":"tls","security":"tls","tlsSettings":{"serverName":"h.test"}})"},
    };
    // The serialised text is compared, so the order of the keys counts too.
    for (const auto& [query, stream] : kCases)
        EXPECT_EQ(outboundOf(QString("vless://id@h.test:443?") + query)["streamSettings"].dump(), stream);
    EXPECT_EQ(outboundOf("vless://id@h.test:443?flow=f")["settings"].dump(),
              R"({"vnext":[{"address":"192.0.2.1","port":443,"users":[{"id":"id","encryption":"none","flow":"f"}]}]})");
}

TEST(LinkOutbound, Hysteria)
{
    // The link has no port, so 443 is used, and peer serves as the TLS name. An obfs without a
    // password still produces the mask, with an empty password.
    EXPECT_EQ(outboundOf("hy2://secret@h.test?obfs=salamander&peer=p"), R"({"tag": "proxy", "protocol": "hysteria",
        "settings": {"version": 2, "address": "192.0.2.1", "port": 443},
        "streamSettings": {"network": "hysteria", "security": "tls", "tlsSettings": {"serverName": "p", "alpn": ["h3"]},
                           "hysteriaSettings": {"version": 2, "auth": "secret"},
                           "finalmask": {"udp": [{"type": "salamander", "settings": {"password": ""}}]}}})"_ordered);
    // An fm object takes precedence over obfs even when it is empty, so no salamander mask is
    // added.
    EXPECT_EQ(outboundOf("hy2://s@h.test?obfs=salamander&fm={}")["streamSettings"]["finalmask"], Json::object());
}

TEST(LinkOutbound, OneBadPinDropsTheList)
{
    // Indexing a key that is absent yields null, which is how a dropped list shows up below.
    const auto pinsOf = [](const QString& pins) {
        return outboundOf("hy2://s@h.test?pinSHA256=" + pins)["streamSettings"]["tlsSettings"]["pinnedPeerCertSha256"];
    };
    const QString pin(64, 'a');
    // Thirty-two groups of "aa:" lose their colons and become the 64 digits of pin. Empty items
    // and the plus sign are skipped, but a repeated pin is kept, so the same value appears twice.
    EXPECT_EQ(pinsOf(QString("aa:").repeated(32) + ",,+" + pin), Json(pin + ',' + pin));
    // The second pin has 63 digits, and the valid first one goes with it.
    EXPECT_EQ(pinsOf(pin + ',' + pin.chopped(1)), nullptr);
}

TEST(ServerOutbounds, HopsOfBothKindsComeAlongUnderNewTags)
{
    // The chain is proxy to first by dialerProxy, first to second by proxySettings, and second
    // back to proxy. The walk has to stop at this loop. The reference to "missing" has no target
    // and is removed, and "unused" is not reached from the server, so it stays out.
    const auto panel = panelTemplate({
        outboundTo("unused.test", "unused"),
        outboundTo(
            "b.test", "second",
            R"({"proxySettings": {"tag": "missing"}, "streamSettings": {"sockopt": {"dialerProxy": "proxy"}}})"_ordered),
        outboundTo("main.test", "proxy", dialingThrough("first")),
        outboundTo("a.test", "first", R"({"proxySettings": {"tag": "second"}})"_ordered),
    });
    // The server itself takes the tag app-2 and each hop gets that tag as a prefix, so several
    // servers can share one document without their hops colliding. The address map applies to hops
    // too: a.test becomes 192.0.2.1.
    const Json outbounds = buildServerOutbounds(serverAt("main.test"), panel, "app-2", {{"a.test", "192.0.2.1"}});
    EXPECT_EQ(outbounds,
              Json::array({
                  outboundTo("main.test", "app-2", dialingThrough("app-2-first")),
                  outboundTo("192.0.2.1", "app-2-first", R"({"proxySettings": {"tag": "app-2-second"}})"_ordered),
                  outboundTo("b.test", "app-2-second", dialingThrough("app-2")),
              }));
}

TEST(ServerOutbounds, AResolvedAddressLeavesTheHostAsTheServersName)
{
    // Once the host is replaced by an address, TLS would have no name to ask for, so the host is
    // written in as serverName. An empty name counts as absent, a name already set stays, and
    // security "none" gets nothing. "TLS" in capitals is recognised and left as written.
    const std::pair<const char*, const char*> kCases[] = {
        {R"({"security": "tls"})", R"({"security":"tls","tlsSettings":{"serverName":"a.test"}})"},
        {R"({"security": "TLS", "tlsSettings": {"serverName": "", "alpn": ["h2"]}})",
         R"({"security":"TLS","tlsSettings":{"serverName":"a.test","alpn":["h2"]}})"},
        {R"({"security": "reality", "realitySettings": {"publicKey": "k"}})",
         R"({"security":"reality","realitySettings":{"publicKey":"k","serverName":"a.test"}})"},
        {R"({"security": "tls", "tlsSettings": {"serverName": "cdn.test"}})",
         R"({"security":"tls","tlsSettings":{"serverName":"cdn.test"}})"},
        {R"({"security": "none"})", R"({"security":"none"})"},
    };
    const AddressMap addresses = {{"a.test", "192.0.2.1"}};
    // The same expectation is put to both builders, so that a server behaves alike as the main
    // connection and as an additional one.
    for (const auto& [stream, written] : kCases) {
        const auto panel = panelTemplate({outboundTo("a.test", "proxy", {{"streamSettings", Json::parse(stream)}})});
        const Json proxy = buildCoreConfig(serverAt("a.test"), {.serverTemplate = panel, .addressMap = addresses});
        EXPECT_EQ(proxy["outbounds"][0]["streamSettings"].dump(), written) << stream;
        EXPECT_EQ(buildServerOutbounds(serverAt("a.test"), panel, "app-1", addresses)[0]["streamSettings"].dump(),
                  written);
    }
    const ServerEntry link =
        *parseServerLink("vless://id@a.test:443?security=reality&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc");
    Json linkBuilt = buildLinkOutbound(link, "192.0.2.1");  // As for the server of the connection itself.
    // The tag is the one difference allowed between the two ways of building from a link.
    linkBuilt["tag"] = "app-1";
    EXPECT_EQ(buildServerOutbounds(link, nullptr, "app-1", addresses)[0], linkBuilt);
}

TEST(PingConfig, EachMeasurableEntryKeepsItsOwnPortAndExit)
{
    const ServerEntry server = serverAt("a.test");
    // The second entry is empty and the third has a template without outbounds, so neither can be
    // measured. Ports are matched by position: 11 and 12 stay unused and the last entry still gets
    // 13, not 11.
    const auto [document, ports] =
        buildPingConfig({{server},
                         {},
                         {server, panelTemplate({})},
                         {server, panelTemplate({outboundTo("a.test", "x", {{"level", 2}, {"userLevel", "3"}})})}},
                        {10, 11, 12, 13}, {{"a.test", "192.0.2.1"}}, "192.168.1.5", false);

    EXPECT_EQ(ports, (QList<std::optional<int>>{10, std::nullopt, std::nullopt, 13}));
    EXPECT_EQ(column(document["inbounds"], "port"), "10 13");
    // Tags carry the index of the entry in the input, hence ping-3 directly after ping-0.
    EXPECT_EQ(column(document["outbounds"]), "block ping-0 ping-3");
    EXPECT_EQ(column(document["outbounds"], "sendThrough"), "null 192.168.1.5 192.168.1.5");
    EXPECT_EQ(outboundAddressKey(document["outbounds"][1]), "192.0.2.1:443");
    EXPECT_EQ(document["routing"]["rules"][1].dump(),
              R"({"type":"field","inboundTag":["ping-in-3"],"outboundTag":"ping-3"})");
    // Level 2 comes from the template's outbound and needs the short idle limit as well. The "3"
    // is a string, not a number, and adds no level.
    EXPECT_EQ(document["policy"].dump(), R"({"levels":{"0":{"connIdle":15},"2":{"connIdle":15}}})");
}

TEST(TemplateChoice, GroupTemplateIsPinnedToTheChosenServer)
{
    const Json viaHop = R"({"proxySettings": {"tag": "hop"}})"_ordered;
    const Json direct = R"({"tag": "direct", "protocol": "freedom"})"_ordered;
    // Two outbounds lead to b.test, but the one with the trojan protocol does not fit the chosen
    // server. The match is the third outbound, which also needs its hop.
    const AutoGroup group{.serverTemplate = panelTemplate(
                              {outboundTo("a.test", "a"), outboundTo("b.test", "trojan", {{"protocol", "trojan"}}),
                               outboundTo("b.test", "b", viaHop), direct, outboundTo("hop.test", "hop")},
                              R"({"observatory": {}, "routing": {"balancers": [{"tag": "pool"}],
            "rules": [{"port": 1, "outboundTag": "a"}, {"port": 2, "outboundTag": "direct"}, {"balancerTag": "pool"}]}})"_ordered)};
    const TemplateSet set{.templates = {{"b.test:443", panelTemplate({})}, {"c.test:443", panelTemplate({})}}};

    const ServerTemplate pinned = templateForServer(set, &group, serverAt("b.test"));
    // The match becomes "proxy" and comes first with its hop, and the other servers disappear. A
    // rule for the removed "a" or for the balancer now leads to proxy, while direct keeps its
    // target. Balancers and the observatory go, having nothing left to choose from.
    EXPECT_EQ(
        *pinned,
        panelConfig(
            {outboundTo("b.test", "proxy", viaHop), outboundTo("hop.test", "hop"), direct},
            R"({"routing": {"rules": [{"port": 1, "outboundTag": "proxy"}, {"port": 2, "outboundTag": "direct"}, {"outboundTag": "proxy"}]}})"_ordered));
    EXPECT_EQ(templateServerAddresses(pinned), (QStringList{"b.test", "hop.test"}));
    // Without a group, or with one that lacks the server, the template stored under host and port
    // is used. In the pinned case above the group won over such a template for b.test.
    EXPECT_EQ(templateForServer(set, nullptr, serverAt("b.test")), set.templates["b.test:443"]);
    EXPECT_EQ(templateForServer(set, &group, serverAt("c.test")), set.templates["c.test:443"]);
}

TEST(ConnectionDescription, NamesTransportSourceAndFragmentation)
{
    const ServerEntry server = *parseServerLink("vless://id@h:1?type=ws&security=tls#🇩🇪 Berlin");
    Json stream = dialingThrough("frag");
    // The template says xhttp and the link says ws, so the text shows which one counts. Security 5
    // is not a string, which leaves the link's TLS, and a finalmask that is no object must not
    // disturb the description.
    stream["streamSettings"].update(R"({"network": "xhttp", "security": 5, "finalmask": 1})"_ordered);
    const auto panel =
        panelTemplate({outboundTo("h", "proxy", stream), R"({"tag": "frag", "settings": {"fragment": {}}})"_ordered});

    EXPECT_EQ(describeConnection(std::nullopt), "not connected");
    EXPECT_EQ(describeConnection({{*parseServerLink("hy2://s@h")}}), "server «h», Hysteria 2, built from the link");
    // The flag is cut from the name, and the fragmentation is found by following the dialer tag to
    // the outbound "frag".
    EXPECT_EQ(describeConnection({{server, serverAt("other"), panel}}),
              "server «Berlin», fallback for «other», VLESS · XHTTP · TLS, panel template, fragmentation");
}

}  // namespace
}  // namespace kivo
