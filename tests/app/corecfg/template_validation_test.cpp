/*
 * Checks how a template from a panel is cut down before a core may run it. Screening removes whole
 * keys and sections, rule normalisation keeps the values that the core can read, and the regular
 * expression check refuses patterns that it cannot compile or that grow too large. Validation
 * combines these over a document and reports the rules it leaves out. A last step gives the
 * server's outbound the tag that the rest of the program expects. The tests compare whole results,
 * so something kept by mistake fails as well as something lost.
 */
#include "app/corecfg/regex_syntax.h"
#include "app/corecfg/screening.h"
#include "app/corecfg/template_rules.h"
#include "app/corecfg/template_validation.h"
#include "tests/fakes/corecfg/panel.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(Screening, RemovesOnlyWhatIsDangerous)
{
    // Forbidden keys are found in any case, but as whole words: "apis" stays. Keys with a quote or
    // with letters outside ASCII go, while such letters in values are kept. A listen value
    // survives as a loopback address, not as the name localhost or a bare port. For access and
    // error, "none" and an empty string stay, and a path or null goes.
    EXPECT_EQ(
        screenTemplateDocument(R"({"log": {}, "DNS": {}, "inbounds": [], "outbounds": [
        {"tls": {"AllowInsecure": true, "KEYFILE": "k", "serverName": "я"}, "apis": 1, "ключ": 1, "a\"b": 1},
        {"listen": "[::1]", "Access": "none", "error": ""},
        {"Listen": "localhost", "listen": 1080, "access": "C:/x", "error": null}]})"_ordered),
        R"({"dns": {}, "outbounds": [{"tls": {"serverName": "я"}, "apis": 1}, {"listen": "[::1]", "Access": "none", "error": ""}, {}]})"_ordered);
}

TEST(Screening, FindsSectionsInAnyCaseAsTheCoreDoes)
{
    // Section names come out in lower case. Two spellings of one section must not both survive,
    // and here the empty "routing" is the one that remains.
    EXPECT_EQ(
        screenTemplateDocument(
            R"({"fakeDns": [1], "OutBounds": [], "Routing": {"rules": []}, "routing": {}, "Remarks": "r"})"_ordered),
        R"({"fakedns": [1], "outbounds": [], "routing": {}})"_ordered);
}

TEST(Screening, KeepsFortyEightLevels)
{
    const auto nested = [](size_t depth, const char* core) {
        return std::string(depth, '[') + core + std::string(depth, ']');
    };
    // The value inside counts as a level: 47 arrays and the number make 48 and pass unchanged.
    // With 48 arrays the number would be the 49th level, so it is removed and the innermost array
    // is left empty.
    EXPECT_EQ(screenJsonFragment(Json::parse(nested(47, "1"))).dump(), nested(47, "1"));
    EXPECT_EQ(screenJsonFragment(Json::parse(nested(48, "1"))).dump(), nested(48, ""));
}

TEST(TemplateRules, EveryValueIsChecked)
{
    // Good and bad values are mixed in each list to show that a bad one is removed by itself.
    // "10.1" is no address, 5 is no string, "b c" contains a space, and the lookahead and the open
    // bracket do not compile. Ports come out as text without spaces. The outboundTag is absent
    // from the result, since the target is decided elsewhere.
    const Json rule =
        R"json({"ruleTag": "t", "network": "tcp, udp", "port": "443, 80-90", "sourcePort": 5, "outboundTag": "x",
        "ip": ["10.0.0.0/8", "10.1", "geoip:!ru", 5], "protocol": ["tls", "ssh"], "user": ["a", "b c"],
        "domain": ["full:Пример.рф", "full:", "regexp:^a", "regexp:a(?=b)", "regexp:(", "geosite:a", "ext:file:a", "a b"]})json"_ordered;
    EXPECT_EQ(normalizeTemplateRule(rule),
              R"({"type": "field", "domain": ["full:xn--e1afmkfd.xn--p1ai", "regexp:^a", "geosite:a"],
        "ip": ["10.0.0.0/8", "geoip:!ru"], "port": "443,80-90", "sourcePort": "5", "network": "tcp,udp",
        "protocol": ["tls"], "user": ["a"], "ruleTag": "t"})"_ordered);

    // A condition that loses its last value, or one that is not known, refuses the whole rule.
    // Dropping just that condition would widen the rule: port 1 with a bad ip would then match
    // port 1 at any address.
    for (const char* refused :
         {"{}", R"({"port": 0})", R"({"port": "80-20"})", R"({"port": "1-70000"})", R"({"port": "1-2-3"})",
          R"({"port": "1,"})", R"({"network": "udp,tcp,tcp"})", R"({"port": 1, "ip": ["10.0.0.0/33"]})",
          R"({"ip": ["::ffff:0:0/96"]})", R"({"source": ["::ffff:1.2.3.4/33"]})", R"({"domain": ["regexp:^a++b"]})",
          R"({"domain": "a"})", R"({"attrs": {"a": 1}})", R"({"port": 1, "process": ["a"]})"})
        EXPECT_FALSE(normalizeTemplateRule(Json::parse(refused))) << refused;
}

/// Whether a "regexp:" value with the pattern is kept as it stands.
bool keepsRegexp(const QString& pattern)
{
    return normalizeRuleValue("regexp:" + pattern) == "regexp:" + pattern;
}

// The core is written in Go, whose expressions have no possessive repeats, lookaround, atomic
// groups, recursion or conditions. A pattern accepted here but not there would keep the core from
// starting.
TEST(RegexSyntax, PatternsThatTheCoreCannotCompileAreRefused)
{
    for (const char* refused :
         {"^a++b",     "a*+",    "a?+",       "a{2}+",     "a{2,}+",  "a+?+",    "a**",           "a{1001}",
          "a{2,1001}", "(?>a)b", "a\\Kb",     "\\Ga",      "a(?R)?b", "(a)(?1)", "(a)?(?(1)b|c)", "(?=a)",
          "(?<!a)b",   "a\\Z",   "a(?#note)", "(*FAIL)|a", "[\\b]",   "a\\h",    "[[:word]:]]"}) {
        EXPECT_FALSE(isCoreRegexSyntax(QString(refused))) << refused;
        // The same pattern is put to the rule check too, so the syntax test is known to be applied
        // there.
        EXPECT_FALSE(normalizeRuleValue(QString("regexp:") + refused)) << refused;
    }
    // These resemble the refused ones but are valid. In a\++ the first plus is a literal, inside a
    // class or between \Q and \E the signs have no special meaning, and {,2} is plain text, not a
    // count.
    for (const char* taken :
         {"^a+?b",  "a{2}?",     "a{2,1000}", "a\\++",    "[a*+]+", "\\Qa++\\E+",  "(?i:a)+",
          "(?i)^a", "(?P<n>a)+", "(?<n>a)b",  "\\x{2b}+", "\\pL+",  "\\p{Greek}+", "[[:alpha:]\\d]+",
          "[]a]+",  "a{,2}+",    "\\.+\\_",   "\\01+",    "\\12",   "\\Q(?=\\E"})
        EXPECT_TRUE(keepsRegexp(taken)) << taken;
}

// Examples of the product: (a{2}){501} makes 1002 copies, and so does (?:a{1,3}){334}, where the
// upper bound counts. A bare (?i) is not a piece, so in the last refused pattern {3} repeats
// a{500} and makes 1500.
TEST(RegexSyntax, CountsMakeAThousandCopiesOfAPieceAtMost)
{
    // Nested counts multiply; one without an upper bound counts by its lower one, and what is repeated no times is
    // not counted.
    for (const char* refused : {"(a{2}){501}", "(a{500}){3}", "(a{100}){11}", "((a{10}){10}){11}", "(?:a{2,}){501}",
                                "(?:a{1,3}){334}", "(?:b|c{3}d){334}", "a{500}(?i){3}"})
        EXPECT_FALSE(isCoreRegexSyntax(QString(refused))) << refused;
    // Neighbours are not added up, the largest one counts: a{3}b{333} three times makes 999. A
    // star is not a count and multiplies nothing.
    for (const char* taken : {"a{1000}", "(a{10}){100}", "(?:a{2}){500}", "(?:a{3}b{333}){3}", "a{500}(?:b{500}){2}",
                              "((?:a{600}){0}){2}", "(?:a{1000}){0,1}", "(?:a{1000})*", "(?:a{0,}){1000}"})
        EXPECT_TRUE(keepsRegexp(taken)) << taken;
}

TEST(RegexSyntax, EscapesAndClassNamesAreTheCoresOwn)
{
    // Names of scripts and classes depend on case, so greek is refused and Greek is taken. \x
    // takes two digits or a number in braces up to 10FFFF, and a class such as \d cannot end a
    // range.
    for (const char* refused :
         {"\\x4", "\\xg1", "\\x{}", "\\x{41", "\\x{110000}", "[\\x{110000}]", "\\p{Xan}", "\\p{L&}", "\\pl",
          "\\p{greek}", "\\p{^greek}", "[\\p{greek}]", "\\p{Greek", "\\p", "[a-\\d]"})
        EXPECT_FALSE(isCoreRegexSyntax(QString(refused))) << refused;
    for (const char* taken : {"\\x41", "\\x{1F600}", "\\x{10FFFF}", "\\x{0041}", "\\p{Greek}", "\\p{^Greek}", "\\PL",
                              "\\pL", "\\pLu", "\\p{Lu}", "\\p{Any}", "[\\p{Han}\\x{3000}-\\x{303F}]"})
        EXPECT_TRUE(keepsRegexp(taken)) << taken;
}

TEST(RegexSyntax, ReadsAPatternOfMegabytesToItsEnd)
{
    // Each "(?" once had all of the pattern looked at again: for this one, a million times three million characters.
    const QString pattern = QString("(?)").repeated(1'000'000) + "(?:[[:alpha:]\\p{Greek}])";
    EXPECT_TRUE(isCoreRegexSyntax(pattern));
    // The same text with one bad class at its very end is refused, which shows that the reading
    // does not stop early and accept the rest.
    EXPECT_FALSE(isCoreRegexSyntax(pattern + "\\p{greek}"));
}

TEST(TemplateValidation, ReportsEachRuleThatItLeavesOut)
{
    // A DNS server that loses all its domains or expected addresses is removed, while an empty
    // list that was already there stays. In the first rule the known balancer wins over the
    // outbound. In the second the balancer does not exist, so the outbound is used.
    Json config = panelConfig({outboundTo("a.test", "proxy"), 5}, R"({"remarks": "N %1",
        "dns": {"servers": ["1.1.1.1", {"domains": ["a b"]}, {"domains": ["a b", "c"], "expectIPs": []},
                            {"address": "9.9.9.9", "expectIPs": ["::ffff:0:0/96"]}], "hosts": {"a b": 1, "c": 2}},
        "routing": {"balancers": [{"tag": "pool"}, {}], "rules": [
            {"port": 1, "balancerTag": "pool", "outboundTag": "proxy"}, {"port": 2, "balancerTag": "none", "outboundTag": "proxy"},
            "text", {"port": 1, "x": 1, "y": 2}, {"outboundTag": "proxy"}, {"port": 1, "outboundTag": "none"}]}})"_ordered);
    QStringList warnings;
    EXPECT_EQ(validateTemplate(config, warnings), panelConfig({outboundTo("a.test", "proxy")}, R"({
        "dns": {"servers": ["1.1.1.1", {"domains": ["c"], "expectIPs": []}], "hosts": {"c": 2}},
        "routing": {"balancers": [{"tag": "pool"}], "rules": [{"type": "field", "port": "1", "balancerTag": "pool"},
                                                              {"type": "field", "port": "2", "outboundTag": "proxy"}]}})"_ordered));
    // Numbers count the rules as they stand in the source, so "text" takes the third place though
    // it gets no warning itself. The %1 in the name must come through unchanged, as the name is
    // data and not a format.
    EXPECT_EQ(warnings,
              (QStringList{"N %1: rule 4 (x,y)", "N %1: rule 5 (unchecked value)", "N %1: rule 6 (no such target)"}));

    // With 1002 valid copies the last two are cut off, and one warning stands for both.
    config["routing"]["rules"] = Json::array_t(1002, config["routing"]["rules"][0]);
    warnings.clear();
    EXPECT_EQ(validateTemplate(config, warnings)["routing"]["rules"].size(), 1000);
    EXPECT_EQ(warnings, QStringList{"N %1: rules after the 1000-th"});
}

TEST(TemplateValidation, ChecksTheDnsListsWhateverTheCaseOfTheirNames)
{
    // Had the names been matched by case, these lists would pass unchecked. The first server goes
    // entirely, because without its list it would accept any answer.
    const Json config = R"({"DNS": {"Servers": [{"address": "9.9.9.9", "ExpectIPs": ["::ffff:0:0/96"]},
                                                {"address": "8.8.8.8", "DOMAINS": ["regexp:^a++b", "c"]}],
                                    "Hosts": {"a b": 1}}})"_ordered;
    QStringList warnings;
    EXPECT_EQ(validateTemplate(config, warnings)["dns"],
              R"({"servers": [{"address": "8.8.8.8", "domains": ["c"]}], "hosts": {}})"_ordered);
}

TEST(TemplateValidation, ServerOutboundBecomesProxyWhereverItIsNamed)
{
    // The tag stands in four places: the outbound, the dialer of another outbound, a rule and the
    // fallback of a balancer. Building the same document with "proxy" gives the exact result
    // expected of a complete renaming.
    const auto naming = [](const char* tag) {
        return panelConfig({outboundTo("a.test", tag), outboundTo("b.test", "b", dialingThrough(tag))},
                           {{"routing",
                             {{"rules", Json::array({Json{{"outboundTag", tag}}})},
                              {"balancers", Json::array({Json{{"fallbackTag", tag}}})}}}});
    };
    Json config = naming("jp-1");
    EXPECT_TRUE(renameTemplateProxyTag(config));
    EXPECT_EQ(config, naming("proxy"));

    // A null tag is treated like an absent one, and the outbound still becomes "proxy".
    Json untagged = panelConfig({outboundTo("a.test", "", {{"tag", nullptr}})});
    EXPECT_TRUE(renameTemplateProxyTag(untagged));
    EXPECT_EQ(column(untagged["outbounds"]), "proxy");

    // Selectors match the beginning of a tag. Both "jp" and "j" cover jp-1 but not proxy, so
    // renaming would quietly take the server out of the balancer or the observatory. The function
    // refuses and must leave the document as it was.
    for (const char* obstacle : {R"({"routing": {"balancers": [{"selector": ["jp"]}]}})",
                                 R"({"burstObservatory": {"subjectSelector": ["j"]}})"}) {
        const Json original = panelConfig({outboundTo("a.test", "jp-1")}, Json::parse(obstacle));
        config = original;
        EXPECT_FALSE(renameTemplateProxyTag(config)) << obstacle;
        EXPECT_EQ(config, original);
    }
}

}  // namespace
}  // namespace kivo
