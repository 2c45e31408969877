/*
 * Pins the configuration that buildCoreConfig makes for the proxy core from a server, the user's
 * choices and an optional server template. The core takes the first routing rule that matches, so
 * most tests compare the rules as an ordered list, each with a marker that tells which part of the
 * policy it came from. The last tests cover the helpers the builder relies on: QUIC blocking, the
 * ranges of public addresses and the spellings of program names.
 */
#include "app/base/ip_address.h"
#include "app/corecfg/config_json.h"
#include "app/corecfg/core_config.h"
#include "app/corecfg/quic_block.h"
#include "app/corecfg/source_ranges.h"
#include "app/net/local_proxy.h"
#include "tests/fakes/corecfg/panel.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

const ServerEntry kMain = serverAt("main.test");
// Only these categories exist for the builder, so a reference such as geosite:missing has to be
// removed.
const GeoCatalog kCatalog{.siteCategories = {"video"}, .addressCategories = {"private"}};

/// Each rule as its marker and its JSON, without what all rules have and without quotation marks.
QStringList rulesOf(const CoreConfigOptions& options)
{
    // The tracker records one origin per rule, in the same order as the rules.
    RuleOriginTracker tracker;
    const Json document = buildCoreConfig(kMain, options, &tracker);
    QStringList lines;
    // The number of lines so far is the index of the current rule, as each rule adds exactly one
    // line; the lists must stay parallel.
    for (const Json& rule : document["routing"]["rules"])
        lines += tracker.origins.at(lines.size()) + ' ' + json::textForm(rule).remove('"').remove("type:field,");
    return lines;
}

TEST(CoreConfig, FetchCoreHasOneGuardedInbound)
{
    Json expected = R"({"log": {"loglevel": "warning", "access": "none"},
        "inbounds": [{"tag": "http-in", "listen": "127.0.0.1", "port": 9000, "protocol": "http", "settings": {},
                      "sniffing": {"enabled": true, "destOverride": ["http", "tls"]}}],
        "outbounds": [{"tag": "proxy", "protocol": "vless",
                       "settings": {"vnext": [{"address": "main.test", "port": 443,
                                               "users": [{"id": "id", "encryption": "none"}]}]},
                       "streamSettings": {"network": "tcp", "security": "none"}},
                      {"tag": "direct", "protocol": "freedom"}, {"tag": "block", "protocol": "blackhole"}],
        "routing": {"domainStrategy": "AsIs",
                    "rules": [{"type": "field", "ip": ["geoip:private"], "outboundTag": "direct"}]}})"_ordered;
    // The credentials are not fixed, so they are put in at run time rather than written into the
    // expected text.
    expected["inbounds"][0]["settings"]["accounts"][0] = {{"user", localProxyCredentials().user},
                                                          {"pass", localProxyCredentials().password}};
    // Comparing dumps fixes the order of the keys along with their values.
    EXPECT_EQ(buildCoreConfig(kMain, {.httpPort = 9000, .httpAccounts = true}).dump(), expected.dump());
}

TEST(CoreConfig, OnlyTheAppsOwnInboundAsksForCredentials)
{
    // The ports differ, so a mix-up between inbounds would show. httpAccounts is left off, unlike
    // in the test above, and then http-in asks for no credentials.
    const Json inbounds = buildCoreConfig(
        kMain, {.tun = true, .adapterName = "KivoVPN 2", .httpPort = 1, .probePort = 2, .lanPort = 3})["inbounds"];
    EXPECT_EQ(column(inbounds), "tun-in http-in probe-in lan-in");
    // The tunnel has no listen address, hence "null". Only the LAN inbound is open to other
    // machines; the other two stay on the loopback address.
    EXPECT_EQ(column(inbounds, "listen"), "null 127.0.0.1 127.0.0.1 0.0.0.0");
    EXPECT_EQ(inbounds[0]["settings"]["name"], "KivoVPN 2");
    EXPECT_EQ(inbounds[0]["settings"]["gateway"][0], "172.19.77.1/30");
    for (const Json& inbound : inbounds)
        EXPECT_EQ(member(inbound, "settings").contains("accounts"), inbound["tag"] == "probe-in") << inbound;
}

TEST(CoreConfig, RulesFollowThePolicyOrder)
{
    const ServerEntry other = serverAt("other.test");
    // Each program shows one outcome. gone:1 is not among the servers, so lost.exe is blocked
    // rather than let out another way; far.exe gets an outbound of its own; same.exe names the
    // main server and simply shares its outbound. A user rule for the missing server behaves
    // differently: it falls back to the main one.
    const SplitChoices choices{
        .appsMode = AppsMode::only,
        .excludedApps = {"only.exe"},
        .appServers = {{"lost.exe", "gone:1"},
                       {"far.exe", other.serverKey()},
                       {"near.exe", "direct"},
                       {"same.exe", kMain.serverKey()}},
        .userRules = {{false, "geosite:missing", RuleAction::block},
                      {false, "пример.рф", RuleAction::proxy, other.serverKey()},
                      {true, "1.2.3.0/24", RuleAction::proxy, "gone:1"},
                      {false, "geosite:video", RuleAction::direct}},
    };
    // The service rules cover a rule emptied by its missing category, which disappears, one that
    // keeps its other domain, and a catch-all. What follows the catch-all could never match, so it
    // is left out.
    QStringList rules = rulesOf({
        .tun = true,
        .probePort = 2,
        .lanPort = 3,
        .blockedLanAddresses = {"192.168.1.9"},
        .split = splitRoutingFor(choices, {kMain, other}, {}),
        .serviceRules = {R"({"domain": ["geosite:missing"], "outboundTag": "block"})"_ordered,
                         R"({"domain": ["geosite:missing", "a"], "outboundTag": "proxy"})"_ordered,
                         R"({"domain": ["b"], "outboundTag": "direct"})"_ordered,
                         R"({"network": "udp, tcp", "outboundTag": "proxy"})"_ordered,
                         R"({"domain": ["unreachable"], "outboundTag": "direct"})"_ordered},
        .geoCatalog = kCatalog,
    });
    // This rule lists every range that is not private, too long to spell out here; its start is
    // checked and it is taken off the list. The lists below therefore begin with the second rule.
    EXPECT_TRUE(
        rules.takeFirst().startsWith("lan {inboundTag:[lan-in],sourceIP:[0:0:0:0:0:0:0:0/1,8000:0:0:0:0:0:0:0/2,"));
    // Blocks for the LAN come before everything, the user's own rules before the service's, and
    // the rules of the "only" mode close the list. A QUIC block stands directly before the rule it
    // belongs to, or UDP on port 443 would already have matched that rule. near.exe has no such
    // block, as it goes direct. Markers count the user rules as entered: the first vanished with
    // its category, so they begin at 1.
    EXPECT_EQ(
        rules,
        (QStringList{
            "lan {inboundTag:[lan-in],sourceIP:[192.168.1.9],outboundTag:block}",
            "probe {inboundTag:[probe-in],outboundTag:proxy}",
            "private {ip:[geoip:private],outboundTag:direct}",
            "appQuic {process:[lost.exe,far.exe,same.exe],network:udp,port:443,outboundTag:block}",
            "app {process:[lost.exe],outboundTag:block}",
            "app {process:[far.exe],outboundTag:app-1}",
            "app {process:[same.exe],outboundTag:proxy}",
            "userQuic:1 {domain:[domain:xn--e1afmkfd.xn--p1ai],network:udp,port:443,outboundTag:block}",
            "user:1 {domain:[domain:xn--e1afmkfd.xn--p1ai],outboundTag:app-1}",
            "userQuic:2 {ip:[1.2.3.0/24],network:udp,port:443,outboundTag:block}",
            "user:2 {ip:[1.2.3.0/24],outboundTag:proxy}",
            "user:3 {domain:[geosite:video],outboundTag:direct}",
            "directApps {process:[near.exe],outboundTag:direct}",
            "serviceQuic {domain:[a],network:udp,port:443,outboundTag:block}",
            "service {domain:[a],outboundTag:proxy}",
            "service {domain:[b],outboundTag:direct}",
            "ipv6 {ip:[::/0],outboundTag:block}",
            "onlyDns {network:tcp,udp,port:53,outboundTag:proxy}",
            "onlyQuic {process:[only.exe],network:udp,port:443,outboundTag:block}",
            "onlyApps {process:[only.exe],outboundTag:proxy}",
            "onlyLan {inboundTag:[lan-in],outboundTag:proxy}",
            "onlyRest {network:tcp,udp,outboundTag:direct}",
            "rest {network:udp, tcp,outboundTag:proxy}",  // Any earlier, it would send every program through the VPN.
        }));
}

TEST(CoreConfig, ProxyModeBlocksNeitherQuicNorIpv6)
{
    // Without the tunnel only the two direct rules remain; switching it on adds two blocks behind
    // them and moves nothing.
    CoreConfigOptions options{.split = splitRoutingFor({AppsMode::bypass, {"a.exe"}}, {}, {})};
    QStringList expected = {"private {ip:[geoip:private],outboundTag:direct}",
                            "directApps {process:[a.exe],outboundTag:direct}"};
    EXPECT_EQ(rulesOf(options), expected);

    options.tun = true;
    expected += {"ipv6 {ip:[::/0],outboundTag:block}", "quic {network:udp,port:443,outboundTag:block}"};
    EXPECT_EQ(rulesOf(options), expected);
}

TEST(CoreConfig, TemplateBringsItsSectionsAndItsMainRoute)
{
    // The template brings things the app has to replace, such as its inbound, things to keep, such
    // as the balancer and its own policy entry, and references to a category that is not in the
    // catalog.
    const Json rest = R"({"inbounds": [{"port": 1}], "policy": {"system": {"own": 1}},
        "dns": {"servers": ["1.1.1.1", {"address": "x", "domains": ["geosite:missing"]}],
                "hosts": {"geosite:missing": "1.1.1.1", "geosite:video": "2.2.2.2"}},
        "routing": {"domainStrategy": "IPIfNonMatch", "balancers": [{"tag": "pool"}],
                    "rules": [{"domain": ["a"], "outboundTag": "frag"}, {"port": "1-65535", "balancerTag": "pool"}]}})"_ordered;
    // The template's proxy outbound dials through "hop", so both have to survive. The service rule
    // must not appear in the result, because a template brings its own rules.
    const CoreConfigOptions options{
        .tun = true,
        .statsPort = 7,
        .split = {.userRules = {{false, "b.test", RuleAction::proxy}}},
        .serviceRules = {R"({"domain": ["not for templates"], "outboundTag": "direct"})"_ordered},
        .serverTemplate =
            panelTemplate({outboundTo("main.test", "proxy", dialingThrough("hop")), outboundTo("hop.test", "hop"),
                           R"({"tag": "frag", "protocol": "freedom"})"_ordered},
                          rest),
        .addressMap = {{"hop.test", "192.0.2.1"}},
        .geoCatalog = kCatalog,
    };
    Json document = buildCoreConfig(kMain, options);
    EXPECT_EQ(column(document["inbounds"]), "tun-in");
    EXPECT_EQ(column(document["outbounds"]), "proxy hop frag direct block");
    // The address is replaced by the one already resolved for the hop, while its port stays.
    EXPECT_EQ(outboundAddressKey(document["outbounds"][1]), "192.0.2.1:443");
    // The hop carries the proxy's traffic but is no exit of its own, so it is not counted.
    EXPECT_EQ(proxyOutboundTags(document), QSet<QString>{"proxy"});

    // In a merge patch null removes a key, so this strips what was checked above and leaves the
    // rest to be compared as a whole.
    document.merge_patch(R"({"inbounds": null, "outbounds": null, "log": null, "routing": {"rules": null}})"_ordered);
    // The DNS server whose only domain was in the missing category goes entirely, rather than
    // staying with an empty list. The statistics settings are added beside the template's own
    // policy entry, not in place of it.
    EXPECT_EQ(document, R"({"dns": {"servers": ["1.1.1.1"], "hosts": {"geosite:video": "2.2.2.2"}},
        "stats": {}, "metrics": {"tag": "metrics", "listen": "127.0.0.1:7"},
        "policy": {"system": {"own": 1, "statsOutboundUplink": true, "statsOutboundDownlink": true}},
        "routing": {"domainStrategy": "IPIfNonMatch", "balancers": [{"tag": "pool"}]}})"_ordered);
    // The template's last rule covers every port, so it is its main route: its balancer also
    // serves the user's proxy rule, and the rule itself moves behind the QUIC block. The first two
    // rules are skipped here.
    EXPECT_EQ(rulesOf(options).mid(2), (QStringList{
                                           "user:0 {domain:[domain:b.test],balancerTag:pool}",
                                           "service {domain:[a],outboundTag:frag}",
                                           "quic {network:udp,port:443,outboundTag:block}",
                                           "rest {port:1-65535,balancerTag:pool}",
                                       }));
}

TEST(CoreConfig, TunnelNeverRoutesByTheSystemResolver)
{
    // IPOnDemand makes the core resolve names while routing. With no DNS section, or with
    // localhost as a server for all names, the system's resolver would answer, so the tunnel falls
    // back to AsIs. A localhost limited to listed domains is acceptable. The last column shows
    // that IPv6 stays blocked when names are resolved to IPv4 only.
    const struct {
        const char* dns;
        const char* strategy;
        bool blocksIpv6;
    } kCases[] = {
        {"null", "AsIs", true},
        {R"({"servers": ["1.1.1.1", "localhost"]})", "AsIs", true},
        {R"({"servers": [{"address": "localhost", "domains": []}]})", "AsIs", true},
        {R"({"servers": [{"address": "localhost", "domains": ["lan"]}]})", "IPOnDemand", false},
        {R"({"servers": ["1.1.1.1"], "queryStrategy": "UseIPv4"})", "IPOnDemand", true},
    };
    for (const auto& [dns, strategy, blocksIpv6] : kCases) {
        const auto panel =
            panelTemplate({}, {{"dns", Json::parse(dns)}, {"routing", {{"domainStrategy", "IPOnDemand"}}}});
        const Json routing = buildCoreConfig(kMain, {.tun = true, .serverTemplate = panel})["routing"];
        EXPECT_EQ(routing["domainStrategy"], strategy) << dns;
        EXPECT_EQ(column(routing["rules"], "ip").contains("::/0"), blocksIpv6) << dns;
        // Without the tunnel the template's own strategy is kept in every one of these cases.
        EXPECT_EQ(buildCoreConfig(kMain, {.serverTemplate = panel})["routing"]["domainStrategy"], "IPOnDemand");
    }
}

TEST(CoreConfig, DirectCatchAllDoesNotTakeChosenProgramsOffTheVpn)
{
    const auto panel = panelTemplate({outboundTo("main.test", "proxy")},
                                     R"({"routing": {"rules": [{"outboundTag": "direct"}]}})"_ordered);
    // The template's catch-all sends everything direct and would count as the main route; the
    // chosen programs must still go to the proxy. Index 0 is the rule for private addresses.
    EXPECT_EQ(rulesOf({.split = {.onlyApps = {"a.exe"}}, .serverTemplate = panel}).at(1),
              "onlyApps {process:[a.exe],outboundTag:proxy}");
}

TEST(CoreConfig, TemplateSectionOfTheWrongTypeIsAnError)
{
    // The fourth case fails only because statsPort is set: the statistics flags have to be added
    // inside policy.system, which is a number here.
    for (const char* text : {R"({"outbounds": {}})", R"({"routing": []})", R"({"routing": {"domainStrategy": 1}})",
                             R"({"policy": {"system": 1}})"}) {
        const auto panel = std::make_shared<const Json>(Json::parse(text));
        EXPECT_THROW(buildCoreConfig(kMain, {.statsPort = 1, .serverTemplate = panel}), ConfigTypeError) << text;
    }
}

TEST(QuicBlock, OnlyRulesThatCanMatchQuicGetATwin)
{
    // A rule without limits matches UDP on port 443 as well, and 400-500 includes it. A port that
    // cannot be read gets the block too, as it cannot be ruled out.
    for (const char* rule :
         {"{}", R"({"network": "tcp, udp"})", R"({"port": "400-500"})", R"({"port": [80, 443]})", R"({"port": "x"})"})
        EXPECT_TRUE(quicBlockTwin(Json::parse(rule))) << rule;
    // TCP alone cannot be QUIC, and neither 80 nor 8000-9000 includes 443.
    for (const char* rule : {R"({"network": "tcp"})", R"({"port": "80,8000-9000"})"})
        EXPECT_FALSE(quicBlockTwin(Json::parse(rule))) << rule;
    // The twin keeps the conditions but narrows the port to 443 and the network to UDP. The target
    // is replaced by the block, and the tag goes, so that two rules do not share it.
    EXPECT_EQ(quicBlockTwin(R"({"port": 443, "balancerTag": "b", "ruleTag": "t"})"_ordered)->dump(),
              R"({"port":"443","network":"udp","outboundTag":"block"})");
}

TEST(SourceRanges, CoverExactlyWhatIsNotPrivate)
{
    // Both parse results are dereferenced unchecked, so the addresses below have to be valid
    // literals.
    const auto covered = [](const QString& address) {
        return std::ranges::any_of(nonPrivateSourceRanges(), [&](const QString& range) {
            return IpNetwork::parse(range)->contains(*IpAddress::parse(address));
        });
    };
    // A fixed count catches ranges that overlap or are split further than needed, which the
    // samples below would not notice.
    EXPECT_EQ(nonPrivateSourceRanges().size(), 54);
    for (const char* address :
         {"0.0.0.0", "11.0.0.0", "172.15.255.255", "172.32.0.0", "255.255.255.255", "2001:db8::1", "fec0::"})
        EXPECT_TRUE(covered(address)) << address;
    // These lie inside the private, loopback and link-local ranges, febf::1 close to the end of
    // fe80::/10.
    for (const char* address :
         {"10.255.255.255", "127.0.0.1", "169.254.0.1", "172.31.0.1", "192.168.0.0", "fdff::1", "febf::1"})
        EXPECT_FALSE(covered(address)) << address;
}

TEST(SplitRouting, ProgramsAreListedUnderEveryLikelySpelling)
{
    // "steam" has no ".exe" and ".exe" has no name before it, so neither stays in the lists. The
    // second argument holds the names of running programs: it adds a spelling of a chosen program,
    // but other.exe was not chosen and stays out.
    const QStringList programs = {"Telegram.exe", "steam", ".exe"};
    const SplitRouting routing = withProcessNameVariants({{{.programs = programs}}, programs, programs},
                                                         {"TELEGRAM.exe", "telegram.EXE", "other.exe"});
    // All three lists go through the same expansion, and no spelling may appear twice in them.
    for (const QStringList& names : {routing.appGroups[0].programs, routing.directApps, routing.onlyApps})
        EXPECT_EQ(names.join(' '), "Telegram.exe telegram.exe TELEGRAM.exe TELEGRAM.EXE telegram.EXE");
}

}  // namespace
}  // namespace kivo
