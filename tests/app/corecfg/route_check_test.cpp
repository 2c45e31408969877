/*
 * Checks the prediction of where a connection would go, without a running core. Text typed by a
 * user is parsed into a target, and the check judges it against the setup, the geo files of a
 * temporary folder and the addresses passed in as if looked up. The verdict has a kind, a reason
 * and a mark for an approximate answer. The tests change the shared setup first and then run the
 * check, which reads it at that moment.
 */
#include "app/corecfg/route_check.h"
#include "tests/fakes/base/fake_clock.h"
#include "tests/fakes/corecfg/core_folder.h"
#include "tests/fakes/corecfg/panel.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(RouteCheckInput, TakesSitesAddressesAndUrls)
{
    // The scheme chooses the default port, 80 for http and ws, and 443 applies to https and to
    // text without a scheme. The @ in the path must not be read as the end of the credentials. A
    // trailing dot is dropped, a Cyrillic name becomes punycode, and an IPv6 address is shortened
    // even when it comes without brackets.
    const std::pair<const char*, const char*> kCases[] = {
        {" https://u:p@Example.COM.:8443/a@b ", "example.com 8443"},
        {"WS://a.test?x", "a.test 80"},
        {"пример.рф", "xn--e1afmkfd.xn--p1ai 443"},
        {"[2001:DB8:0::1]:22", "2001:db8::1 22 address"},
        {"2001:db8::1", "2001:db8::1 443 address"},
        {"http://1.2.3.4", "1.2.3.4 80 address"},
    };
    for (const auto& [text, expected] : kCases) {
        // Text that fails to parse gives an empty target, which shows up as a plain mismatch
        // instead of an exception.
        const RouteCheckTarget target = parseRouteCheckInput(text).value_or(RouteCheckTarget{});
        EXPECT_EQ(target.host + ' ' + QString::number(target.port) + (target.address ? " address" : ""), expected);
    }
    for (const char* text : {"", "localhost", "a.test:x", "a.test:0", "a.test:", "[::1", "https://", "a b.test"})
        EXPECT_FALSE(parseRouteCheckInput(text)) << text;
}

class RouteCheck : public testing::Test {
protected:
    // The addresses stand for the result of a name lookup. An empty list means that the lookup
    // found nothing.
    RouteCheckResult check(const char* input, const QStringList& resolved = {})
    {
        QList<IpAddress> addresses;
        for (const QString& text : resolved)
            addresses.append(IpAddress::parse(text).value());
        return clock.await(runRouteCheck(setup, parseRouteCheckInput(input).value(), addresses));
    }

    FakeClock clock;
    CoreFolder folder;
    // The initialiser reads the path of the folder, so the folder must be declared before the
    // setup.
    RouteCheckSetup setup{.server = serverAt("main.test"), .coreFolder = folder.path()};
};

TEST_F(RouteCheck, JudgesEachKindOfCondition)
{
    // "unknown" is a condition that the check cannot judge. It is treated as not matching, but the
    // verdict is marked approximate.
    enum Outcome { miss, hit, unknown };
    const struct {
        const char* condition;
        const char* input;
        Outcome outcome;
    } kCases[] = {
        {R"("domain": ["regexp:(?i)^MAIL\\."])", "mail.a.test", hit},
        {R"("domain": ["regexp:("])", "a.test", unknown},
        {R"("domain": ["geosite:video@short"])", "clips.test", hit},
        {R"("domain": ["geosite:video@short"])", "video.test", miss},
        {R"("domain": ["geosite:missing@a"])", "a.test", unknown},
        {R"("domain": ["ext:file:list", "a.te"])", "a.test", hit},
        {R"("domain": ["ext:file:list"], "port": 80)", "a.test", miss},
        {R"("domain": ["dotless:"])", "a.test", miss},
        {R"("domain": ["b"], "domains": ["a"])", "a.test", hit},
        {R"("domain": ["1.2"])", "1.2.3.4", miss},
        {R"("ip": ["0.0.0.0/0"])", "a.test", miss},
        {R"("ip": ["1.2.3.0/24"])", "::ffff:1.2.3.4", hit},
        {R"("ip": ["::ffff:1.2.3.0/24"])", "1.2.3.4", hit},
        {R"("ip": ["::ffff:1.2.3.0/24"])", "5.6.7.8", miss},
        {R"("ip": ["::ffff:0.0.0.0/50"])", "5.6.7.8", unknown},
        {R"("ip": ["!1.0.0.0/8", "!2.0.0.0/8"])", "2.2.2.2", miss},
        {R"("ip": ["geoip:!home"])", "198.51.100.128", hit},
        {R"("ip": ["geoip:!home"])", "198.51.100.127", miss},
        {R"("ip": ["geoip:!home"])", "2001:db8::1", miss},
        {R"("ip": ["ext-ip:file:list"])", "1.2.3.4", unknown},
        {R"("network": "udp")", "a.test", miss},
        {R"("protocol": ["http"], "port": "1, 70 - 90")", "a.test:80", hit},
        {R"("protocol": ["http"])", "a.test", miss},
        {R"("attrs": {"a": "b"})", "a.test:80", unknown},
        {R"("attrs": {"a": "b"})", "a.test", miss},
        {R"("inboundTag": ["tun-in"])", "a.test", miss},
        {R"("user": ["u"])", "a.test", miss},
        {R"("source": ["10.0.0.0/8"])", "a.test", unknown},
    };
    for (const auto& [condition, input, outcome] : kCases) {
        // Each pass replaces the service rules with a single one that blocks, so a hit is visible
        // in the kind of the verdict.
        setup.serviceRules = {Json::parse(std::string(R"({"outboundTag": "block", )") + condition + '}')};
        const RouteVerdict verdict = check(input, {"1.2.3.4"}).verdict;
        EXPECT_EQ(verdict.kind, outcome == hit ? RouteKind::block : RouteKind::vpn) << condition << ' ' << input;
        EXPECT_EQ(verdict.reason, outcome == hit ? RouteReason::serviceRule : RouteReason::everythingElse);
        EXPECT_EQ(verdict.approximate, outcome == unknown) << condition << ' ' << input;
    }
}

TEST_F(RouteCheck, NamesTheUserRuleItsEntryAndItsServer)
{
    const ServerEntry other = serverAt("other.test");
    setup.split = splitRoutingFor({.userRules = {{false, "geosite:missing", RuleAction::block},
                                                 {false, "geosite:video", RuleAction::proxy, other.serverKey()}}},
                                  {other}, {});
    // The rule with the missing list is passed over, but it still counts, so the matching rule has
    // index 1. No addresses were given, hence unresolved.
    const RouteCheckResult result = check("www.video.test");
    EXPECT_TRUE(result.unresolved);
    EXPECT_EQ(result.verdict.reason, RouteReason::userRule);
    EXPECT_EQ(result.verdict.userRuleIndex, 1);
    EXPECT_EQ(result.verdict.entry, "geosite:video");
    EXPECT_EQ(result.verdict.server, other);
}

TEST_F(RouteCheck, TunModeJudgesEveryIpv4Address)
{
    setup.tun = true;
    const RouteCheckResult mixed = check("a.test", {"2001:db8::1", "10.0.0.1", "1.2.3.4"});
    EXPECT_EQ(mixed.verdict.reason, RouteReason::localNetwork);
    EXPECT_TRUE(mixed.variesByAddress);
    EXPECT_FALSE(check("a.test", {"1.2.3.4", "2001:db8::1", "5.6.7.8"}).variesByAddress);
    // With nothing but IPv6 the verdict gets a reason of its own, and with no address at all the
    // connection is judged as VPN.
    EXPECT_EQ(check("a.test", {"2001:db8::1"}).verdict.reason, RouteReason::ipv6);
    EXPECT_EQ(check("a.test").verdict.kind, RouteKind::vpn);
}

TEST_F(RouteCheck, ChosenProgramsGetAVerdictOfTheirOwn)
{
    setup.split.onlyApps = {"Browser.EXE"};
    // The main verdict is for programs outside the list, and the second one for those in it.
    const RouteCheckResult result = check("a.test");
    EXPECT_EQ(result.verdict.kind, RouteKind::direct);
    EXPECT_EQ(result.verdict.reason, RouteReason::onlyChosen);
    EXPECT_EQ(result.chosenVerdict.value().kind, RouteKind::vpn);
    EXPECT_EQ(result.chosenVerdict->reason, RouteReason::chosenApp);
}

TEST_F(RouteCheck, MissingGeoFilesOnlyMakeTheAnswerApproximate)
{
    // The folder does not exist, so the lists cannot be consulted. The check must still return a
    // verdict and admit that it is approximate.
    setup.coreFolder += "/missing";
    EXPECT_TRUE(check("10.0.0.1").verdict.approximate);
}

}  // namespace
}  // namespace kivo
