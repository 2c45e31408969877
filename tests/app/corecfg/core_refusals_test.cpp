#include "app/corecfg/core_config.h"
#include "app/corecfg/core_refusals.h"
#include "app/corecfg/ping_config.h"
#include "tests/fakes/corecfg/panel.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

constexpr char kUserId[] = "6b69766f-6c61-4000-8000-000000000001";
constexpr char kPublicKey[] = "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc";

QString refusalOf(const QString& query, const QString& userId = kUserId)
{
    return linkRefusal(parseServerLink("vless://" + userId + "@h.test:443?" + query).value()).value_or("taken");
}

TEST(CoreRefusals, LinkValuesThatTheCoreRefusesAreNamed)
{
    const QString reality = QString("security=reality&pbk=") + kPublicKey;
    const std::pair<QString, const char*> kCases[] = {
        {"type=h2", R"(transport "h2" is not supported)"},
        {"type=h3", R"(transport "h3" is not supported)"},
        {"type=http", R"(transport "http" is not supported)"},
        {"type=quic", R"(transport "quic" is not supported)"},
        {"type=tcp2", R"(transport "tcp2" is not supported)"},
        {"security=xtls", R"(security "xtls" is not supported)"},
        {"security=ssl", R"(security "ssl" is not supported)"},
        {"security=REALITY&pbk=k", "REALITY has no settings"},
        {reality + "&type=ws", R"(REALITY is not supported over transport "ws")"},
        {reality + "&type=httpupgrade", R"(REALITY is not supported over transport "httpupgrade")"},
        {reality + "&type=kcp", R"(REALITY is not supported over transport "kcp")"},
        {"security=reality", "the REALITY public key is not 32 bytes"},
        {"security=reality&pbk=" + QString(kPublicKey).chopped(1), "the REALITY public key is not 32 bytes"},
        {"security=reality&pbk=" + QString(kPublicKey) + '=', "the REALITY public key is not 32 bytes"},
        {"security=reality&pbk=" + QString(kPublicKey).replace('-', '/'), "the REALITY public key is not 32 bytes"},
        {reality + "&sid=0123456789abcdef01", "the REALITY short id is not up to 16 hexadecimal digits"},
        {reality + "&sid=xyz1", "the REALITY short id is not up to 16 hexadecimal digits"},
        {reality + "&sid=abc", "the REALITY short id is not up to 16 hexadecimal digits"},
        {reality + "&pqv=abc", "the REALITY ML-DSA-65 key is not 1952 bytes"},
        {reality + "&spx=x", R"(REALITY spiderX "x" does not begin with "/")"},
        {reality + "&fp=unsafe", R"(fingerprint "unsafe" is not supported)"},
        {reality + "&fp=hellogolang", R"(fingerprint "hellogolang" is not supported)"},
        {reality + "&fp=chrome_131", R"(fingerprint "chrome_131" is not supported)"},
        {"security=tls&fp=netscape", R"(fingerprint "netscape" is not supported)"},
        {"flow=xtls-rprx-direct", R"(flow "xtls-rprx-direct" is not supported)"},
        {"flow=xtls-rprx-vision-udp", R"(flow "xtls-rprx-vision-udp" is not supported)"},
        {"encryption=aes-128-gcm", "the VLESS encryption is not supported"},
        {"encryption=mlkem768x25519plus.native.2rtt.k", "the VLESS encryption is not supported"},
        {"type=xhttp&mode=packet", R"(xhttp mode "packet" is not supported)"},
        {"type=splithttp&extra=[1]", "xhttp extra is not a JSON object"},
        {R"(type=xhttp&extra="x")", "xhttp extra is not a JSON object"},
    };
    for (const auto& [query, reason] : kCases) {
        const QString refusal = refusalOf(query);
        EXPECT_EQ(refusal, reason) << query.toStdString();
        EXPECT_FALSE(refusal.contains(kUserId) || refusal.contains(kPublicKey)) << refusal.toStdString();
    }
}

TEST(CoreRefusals, VlessIdsAreReadAsTheCoreReadsThem)
{
    const QString id = QString(kUserId).remove('-');
    for (const QString& taken : QStringList{kUserId, id, id + "0123", "a", QString(15, u'я')})
        EXPECT_EQ(refusalOf("", taken), "taken") << taken.toStdString();
    for (const QString& refused :
         QStringList{QString(31, u'a'), id.chopped(1) + 'g', id + "01234", QString(kUserId) + '-',
                     QString(kUserId).replace(9, 1, "-"), QString(16, u'я')})
        EXPECT_EQ(refusalOf("", refused), "the VLESS id is neither a UUID nor 1 to 30 characters")
            << refused.toStdString();
}

TEST(CoreRefusals, ValuesThatTheCoreTakes)
{
    const QString reality = QString("security=reality&pbk=") + kPublicKey;
    for (const QString& query :
         QStringList{"", "type=raw&security=tls&fp=unsafe", "type=WS&security=TLS&fp=Firefox", "type=grpc&" + reality,
                     "type=splithttp&mode=stream-one&extra={}&" + reality + "&sid=01&spx=/a&fp=hellochrome_131",
                     reality + "&sid=0123456789abcdef&pqv=" + QString(2603, u'A'), "flow=xtls-rprx-vision-udp443",
                     "encryption=mlkem768x25519plus.xorpub.0rtt.k", "type=kcp&security=none&mode=x&extra=1"})
        EXPECT_EQ(refusalOf(query), "taken") << query.toStdString();
    EXPECT_FALSE(linkRefusal(parseServerLink("hy2://secret@h.test?type=h2&flow=x&fp=x").value()));
}

TEST(CoreRefusals, TemplateOutboundsAreJudgedByTheirMembersInAnyCase)
{
    const auto refusalOf = [](const Json& outbound) {
        return templateRefusal(panelConfig({outboundTo("a.test", "proxy"), outbound}), TemplateUse::ownServer)
            .value_or("taken");
    };
    EXPECT_EQ(refusalOf(outboundTo("b.test", "b", R"({"StreamSettings": {"NETWORK": "H2"}})"_ordered)),
              R"(outbound "b": transport "H2" is not supported)");
    EXPECT_EQ(refusalOf(R"({"tag": "frag", "protocol": "freedom", "streamSettings": {"security": "xtls"}})"_ordered),
              R"(outbound "frag": security "xtls" is not supported)");
    EXPECT_EQ(refusalOf(outboundTo("b.test", "b", R"({"streamSettings": {"network": "raw", "security": "reality",
        "realitySettings": {"publicKey": "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc", "shortIds": [""]}}})"_ordered)),
              R"(outbound "b": REALITY settings are a server's)");
    EXPECT_EQ(refusalOf(outboundTo("b.test", "b", R"({"protocol": "VLESS",
        "settings": {"vnext": [{"users": [{"ID": "x", "encryption": "none", "flow": "xtls-rprx-direct"}]}]}})"_ordered)),
              R"(outbound "b": flow "xtls-rprx-direct" is not supported)");
    EXPECT_EQ(refusalOf(outboundTo("b.test", "b", R"({"settings": {"vnext": [{"users": [{"id": "x"}]}]}})"_ordered)),
              R"(outbound "b": the VLESS encryption is not supported)");
    EXPECT_EQ(
        refusalOf(outboundTo("b.test", "b", R"({"streamSettings": {"network": "h2"}, "protocol": "trojan"})"_ordered)),
        R"(outbound "b": transport "h2" is not supported)");
    EXPECT_EQ(refusalOf(outboundTo("b.test", "b", R"({"streamSettings": {"network": "ws"}})"_ordered)), "taken");
}

TEST(CoreRefusals, AVlessOutboundHasOneServerWithOneUser)
{
    const Json user = {{"id", "x"}, {"encryption", "none"}};
    const Json server = {{"address", "b.test"}, {"port", 443}, {"users", Json::array({user})}};
    const std::pair<Json, const char*> kCases[] = {
        {{{"servers", Json::array({server})}}, "VLESS needs exactly one vnext server, not 0"},
        {{{"vnext", Json::array()}}, "VLESS needs exactly one vnext server, not 0"},
        {{{"vnext", server}}, "VLESS needs exactly one vnext server, not 0"},
        {{{"vnext", Json::array({server, server})}}, "VLESS needs exactly one vnext server, not 2"},
        {{{"vnext", Json::array({Json{{"address", "b.test"}, {"port", 443}}})}}, "VLESS needs exactly one user, not 0"},
        {{{"VNext", Json::array({Json{{"Users", Json::array({user, user})}}})}}, "VLESS needs exactly one user, not 2"},
        {{{"vnext", Json::array({server})}}, "taken"},
    };
    for (const auto& [settings, reason] : kCases) {
        const Json outbound = {{"tag", "b"}, {"protocol", "vless"}, {"settings", settings}};
        EXPECT_EQ(outboundRefusal(outbound).value_or("taken"), reason) << settings.dump();
    }
    EXPECT_EQ(templateRefusal(panelConfig({outboundTo("a.test", "proxy"), {{"tag", "b"}, {"protocol", "vless"}}}),
                              TemplateUse::ownServer),
              R"(outbound "b": VLESS needs exactly one vnext server, not 0)");
}

TEST(CoreRefusals, BalancersThatTheCoreRefusesAreNamed)
{
    const std::pair<const char*, const char*> kCases[] = {
        {R"({"tag": "b"})", R"(balancer "b": the selector is empty)"},
        {R"({"tag": "b", "selector": []})", R"(balancer "b": the selector is empty)"},
        {R"({"tag": "b", "selector": "a"})", R"(balancer "b": the selector is not a list of texts)"},
        {R"({"tag": "b", "selector": ["a", 1]})", R"(balancer "b": the selector is not a list of texts)"},
        {R"({"tag": "b", "selector": ["a"], "strategy": {"type": "fastest"}})",
         R"(balancer "b": strategy "fastest" is not supported)"},
        {R"({"tag": "b", "selector": ["a"], "strategy": {"type": 1}})",
         R"(balancer "b": strategy "1" is not supported)"},
        {R"({"tag": "b", "selector": ["a"], "strategy": "leastPing"})",
         R"(balancer "b": the strategy is not a JSON object)"},
        {R"({"tag": "b", "Selector": ["a"], "Strategy": {"Type": "LEASTPING"}})", "taken"},
        {R"({"tag": "b", "selector": ["a"], "strategy": {"type": "roundRobin", "settings": {}}})", "taken"},
        {R"({"tag": "b", "selector": ["a"], "strategy": {"type": "leastLoad"}})", "taken"},
        {R"({"tag": "b", "selector": ["a"], "strategy": {"type": "random"}})", "taken"},
        {R"({"tag": "b", "selector": ["a"], "strategy": {}})", "taken"},
        {R"({"selector": []})", "taken"},
    };
    for (const auto& [balancer, reason] : kCases) {
        const Json routing = {{"balancers", Json::array({Json::parse(balancer)})}};
        const Json config = panelConfig({outboundTo("a.test", "proxy")}, {{"Routing", routing}});
        EXPECT_EQ(templateRefusal(config, TemplateUse::ownServer).value_or("taken"), reason) << balancer;
    }
}

TEST(CoreRefusals, AServerWhoseLinkTheCoreRefusesGetsNoPingPort)
{
    const ServerEntry refused = *parseServerLink("vless://id@a.test:443?type=h2");
    const auto [document, ports] =
        buildPingConfig({{serverAt("a.test")}, {refused}, {refused, panelTemplate({outboundTo("a.test", "proxy")})}},
                        {10, 11, 12}, {}, std::nullopt, false);
    EXPECT_EQ(ports, (QList<std::optional<int>>{10, std::nullopt, 12}));
    EXPECT_EQ(column(document["outbounds"]), "block ping-0 ping-2");
}

TEST(CoreRefusals, ProgramsOfAServerWhoseLinkTheCoreRefusesAreBlocked)
{
    const ServerEntry refused = *parseServerLink("vless://id@bad.test:443?type=h2");
    const ServerEntry main = serverAt("main.test");
    const SplitChoices choices{.appServers = {{"a.exe", refused.serverKey()}, {"b.exe", "good.test:443"}}};
    const Json document =
        buildCoreConfig(main, {.split = splitRoutingFor(choices, {main, refused, serverAt("good.test")}, {})});
    EXPECT_EQ(column(document["outbounds"]), "proxy direct block app-1");
    EXPECT_EQ(column(document["routing"]["rules"], "outboundTag"), "direct block app-1");
}

}  // namespace
}  // namespace kivo
