/*
 * Checks two steps in the life of server templates: merging a panel's JSON configs into a list
 * parsed from links, and packing the result into a cache text and reading it back. The merge pairs
 * configs with servers, turns configs of several servers into automatic choices, and gathers
 * spares and routing rules; a config that does not fit leaves a reason while the others are still
 * taken. The cache likewise loses a damaged entry and keeps its neighbours, unless the damage is
 * to its version or outer structure.
 */
#include "app/servers/subscription_json.h"
#include "app/servers/template_cache.h"
#include "tests/fakes/corecfg/panel.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

Json named(const char* name, Json::array_t outbounds, Json rest = Json::object())
{
    rest["remarks"] = name;
    return panelConfig(std::move(outbounds), std::move(rest));
}

SubscriptionResult merged(const Json& configs)
{
    // First and Second share the endpoint a.test:443, so their keys are a.test:443 and
    // a.test:443#1, and a config for a.test needs its name to tell them apart.
    const QString links = "vless://1@a.test:443#First\nvless://2@a.test:443#Second\nvless://3@b.test:443#Third";
    return mergeSubscriptionJson({.servers = parseSubscriptionBody(links)}, json::textForm(configs));
}

TEST(SubscriptionJson, ConfigsFindTheirServersByNameFirst)
{
    // First is matched by name although Renamed precedes it, so Renamed gets the place left at
    // a.test and Surplus finds none. The tag x of Renamed becomes "proxy"; the tag b of Taken
    // cannot, as a freedom outbound already holds that name.
    const TemplateSet set =
        merged(Json::array({
                   named("Renamed", {outboundTo("a.test", "x", {{"mark", "renamed"}})}),
                   named("First", {outboundTo("a.test", "proxy", {{"mark", "first"}})}),
                   named("Surplus", {outboundTo("a.test", "proxy")}),
                   named("Empty", {}),
                   Json{{"outbounds", 5}},
                   named("Taken", {R"({"tag": "proxy", "protocol": "freedom"})"_ordered, outboundTo("b.test", "b")}),
               }))
            .templates;

    ASSERT_EQ(set.templates.keys(), (QStringList{"a.test:443", "a.test:443#1"}));
    EXPECT_EQ(column(set.templates["a.test:443"]->at("outbounds"), "mark"), "first");
    EXPECT_EQ(column(set.templates["a.test:443#1"]->at("outbounds")), "proxy");
    // Empty and unreadable configs are reported ahead of Surplus, although it stands before them:
    // reading comes first, pairing with servers after.
    EXPECT_EQ(set.reasons,
              (QStringList{
                  "Empty: no server outbound",
                  R"(null: unreadable config ("outbounds" in a server template must be of type array, not number))",
                  "Surplus: no such server among the links", R"(Taken: server outbound "b" cannot become "proxy")"}));
}

TEST(SubscriptionJson, SeveralServersMakeAGroupAndOneWithAFallbackMakesASpare)
{
    // Two of the five outbounds become members: hop.test merely carries the connection to a.test,
    // c.test is the balancer's fallback, and the tag "again" repeats an endpoint. The selector
    // names "a" alone, yet b.test is a member too.
    const Json group =
        named("Auto",
              {outboundTo("a.test", "a", dialingThrough("hop")), outboundTo("hop.test", "hop"),
               outboundTo("c.test", "c-fallback"), outboundTo("b.test", "b"), outboundTo("a.test", "again")},
              R"({"routing": {"balancers": [{"tag": "p", "selector": ["a"], "fallbackTag": "c-fallback"}],
                        "rules": [{"port": 9, "balancerTag": "p"}]}})"_ordered);
    const Json single =
        named("Third",
              {outboundTo("b.test", "proxy"), outboundTo("a.test", "spare"),
               R"({"tag": "out", "protocol": "freedom"})"_ordered},
              R"({"routing": {"balancers": [{"tag": "p", "selector": ["", "pro"], "fallbackTag": "spare"}],
                        "rules": [{"port": 1, "outboundTag": "out"}, {"port": 2, "outboundTag": "none"},
                                  {"port": 3, "balancerTag": "p"}]}})"_ordered);
    const SubscriptionResult result = merged(Json::array({group, group, single}));

    ASSERT_EQ(result.templates.autoGroups.size(), 1);
    EXPECT_EQ(result.templates.autoGroups[0].members, (QStringList{"a.test:443", "b.test:443"}));
    EXPECT_EQ(result.templates.autoGroups[0].fallback, "c.test:443");
    EXPECT_EQ(result.templates.reasons.first(), "Auto: second auto choice with this name");
    EXPECT_EQ(result.spareMap, (SpareMap{{"b.test:443", "a.test:443"}}));
    // Port 1 leads to a freedom outbound and becomes direct, port 3 goes through the balancer and
    // becomes proxy, and port 2 is dropped because no outbound has the tag "none". The group's
    // port 9 is absent here, as the config of the single server supplies the rules; the group
    // alone supplies its own.
    EXPECT_EQ(column(result.rules, "port") + ' ' + column(result.rules, "outboundTag"), "1 3 direct proxy");
    EXPECT_EQ(column(merged(group).rules, "port"), "9");
}

TEST(SubscriptionJson, SectionsAreReadInAnyCase)
{
    const Json config = {{"remarks", "Third"},
                         {"Outbounds", Json::array({outboundTo("b.test", "b")})},
                         {"fakeDns", Json::array({Json{{"ipPool", "198.18.0.0/15"}}})}};
    const TemplateSet set = merged(Json::array({config})).templates;
    ASSERT_EQ(set.templates.keys(), QStringList{"b.test:443"});
    // Section names come back in lower case, the remarks are left out, and a key deeper down, such
    // as ipPool, keeps its case.
    EXPECT_EQ(*set.templates["b.test:443"],
              (Json{{"outbounds", Json::array({outboundTo("b.test", "proxy")})}, {"fakedns", config["fakeDns"]}}));
}

TEST(SubscriptionJson, AConfigWithAValueThatTheCoreRefusesIsNotTaken)
{
    const Json badFlow = R"({"settings": {"vnext": [{"address": "b.test", "port": 443,
        "users": [{"id": "x", "encryption": "none", "flow": "f"}]}]}})"_ordered;
    const Json twoUsers = R"({"settings": {"vnext": [{"address": "a.test", "port": 443,
        "users": [{"id": "x", "encryption": "none"}, {"id": "y", "encryption": "none"}]}]}})"_ordered;
    // Pinned to one server, an automatic choice loses its balancers.
    const Json emptyBalancer = R"({"routing": {"balancers": [{"tag": "all", "selector": []}]}})"_ordered;
    const Json unknownStrategy =
        R"({"routing": {"balancers": [{"tag": "all", "selector": ["p"], "strategy": {"type": "fastest"}}]}})"_ordered;
    // One bad member costs the whole group Auto. Balanced survives its empty selector, but as a
    // group, so no template for a single server remains.
    const TemplateSet set =
        merged(Json::array({
                   named("Auto", {outboundTo("a.test", "a"), outboundTo("b.test", "b", badFlow)}),
                   named("Third", {outboundTo("b.test", "proxy", R"({"streamSettings": {"network": "h2"}})"_ordered)}),
                   named("First", {outboundTo("a.test", "proxy", twoUsers)}),
                   named("Second", {outboundTo("a.test", "proxy")}, unknownStrategy),
                   named("Balanced", {outboundTo("a.test", "a"), outboundTo("b.test", "b")}, emptyBalancer),
               }))
            .templates;
    EXPECT_TRUE(set.templates.isEmpty());
    ASSERT_EQ(set.autoGroups.size(), 1);
    EXPECT_EQ(set.autoGroups[0].name, "Balanced");
    EXPECT_EQ(
        set.reasons,
        (QStringList{R"(Auto: outbounds[1]: flow "f" is not supported)",
                     R"(Third: outbounds[0].streamSettings.network: "h2" is not a value that the core knows)",
                     R"(First: outbounds[0]: VLESS needs exactly one user, not 2)",
                     R"(Second: routing.balancers[0].strategy.type: "fastest" is not a value that the core knows)"}));
}

TEST(SubscriptionJson, PanelTemplatesAreTakenAsTheCoreTakesThem)
{
    // As panels write them: mKCP always with a header, ECH as a list, VLESS in the flat form.
    const Json kcp = R"({"streamSettings": {"network": "kcp", "kcpSettings": {"header": {"type": "none"}}}})"_ordered;
    const Json ech = R"({"streamSettings": {"security": "tls", "tlsSettings": {"echConfigList": ["AEX+DQ"]}}})"_ordered;
    const Json flat = {{"tag", "proxy"},
                       {"protocol", "vless"},
                       {"settings", {{"address", "b.test"}, {"port", 443}, {"id", "x"}, {"encryption", "none"}}}};
    // Even a header of type "none" is refused, and the ECH list fails because it is an array and
    // not a text. The flat VLESS form passes.
    const TemplateSet set =
        merged(Json::array({named("First", {outboundTo("a.test", "proxy", kcp)}),
                            named("Second", {outboundTo("a.test", "proxy", ech)}), named("Third", {flat})}))
            .templates;
    EXPECT_EQ(set.templates.keys(), QStringList{"b.test:443"});
    EXPECT_EQ(set.reasons, (QStringList{"First: outbounds[0]: mKCP takes no header or seed",
                                        R"(Second: outbounds[0].streamSettings.tlsSettings.echConfigList: a text is )"
                                        R"(needed, not ["AEX+DQ"])"}));
}

TEST(SubscriptionJson, AnAnswerWithoutConfigsIsNotPresent)
{
    // An array without an object in it does not count, however many elements it has. A lone object
    // counts even when empty.
    for (const char* text : {"<html>", "[]", "[1, []]", "null"})
        EXPECT_FALSE(merged(text).jsonPresent) << text;
    EXPECT_TRUE(merged("{}").jsonPresent);
}

TEST(TemplateCache, StoresWhatTemplatesShareOnce)
{
    const Json rest = R"({"dns": {"servers": ["1.1.1.1"]}})"_ordered;
    const TemplateSet set{
        .templates = {{"a", panelTemplate({outboundTo("a.test", "proxy")}, rest)}, {"b", panelTemplate({}, rest)}},
        .autoGroups = {{"Auto", {"a", "b"}, "c", panelTemplate({})}, {"Bare"}},
    };
    const QString text = encodeTemplateCache(set);
    EXPECT_EQ(text.count("1.1.1.1"), 1);
    // Here s is the index of a shared part and o the template's own outbounds. The dns section is
    // part 0 and the empty rest part 1; Bare has neither fallback nor template, so f and p are
    // left out.
    EXPECT_TRUE(
        text.endsWith(R"("autos":[{"n":"Auto","k":["a","b"],"f":"c","p":{"s":1,"o":[]}},{"n":"Bare","k":[]}]})"));

    const TemplateSet read = decodeTemplateCache(text);
    EXPECT_EQ(*read.templates["a"], *set.templates["a"]);
    EXPECT_EQ(encodeTemplateCache(read), text);
}

TEST(TemplateCache, ReadsTheOlderGroupAndSurvivesDamage)
{
    // "bad" points at shared part 1 while there is just part 0, so it is dropped and "good" stays.
    Json cache =
        R"({"v": 1, "shared": [{}], "servers": {"good": {"s": 0, "o": []}, "bad": {"s": 1, "o": []}}})"_ordered;
    // The older form holds one group under "auto" with no member list; the member is worked out
    // from the outbound's address and port.
    cache["auto"] = {{"s", 0}, {"o", Json::array({outboundTo("a.test", "a")})}};
    const TemplateSet set = decodeTemplateCache(json::textForm(cache));
    EXPECT_EQ(set.templates.keys(), QStringList{"good"});
    EXPECT_EQ(set.autoGroups.value(0).members, QStringList{"a.test:443"});

    for (const char* damage : {R"({"v": 2})", R"({"shared": {}})", R"({"servers": []})"}) {
        Json damaged = cache;
        // A merge patch with an object replaces an array found at that key, so "shared" turns from
        // [{}] into {}. Damage at this level empties the whole result.
        damaged.merge_patch(Json::parse(damage));
        EXPECT_TRUE(decodeTemplateCache(json::textForm(damaged)).isEmpty()) << damage;
    }
}

TEST(TemplateCache, AnUnreadableTemplateOrGroupLeavesTheOthers)
{
    const TemplateSet set{
        .templates = {{"a", panelTemplate({outboundTo("a.test", "proxy")}, R"({"dns": {}})"_ordered)},
                      {"b", panelTemplate({outboundTo("b.test", "proxy")})},
                      {"c", panelTemplate({outboundTo("c.test", "proxy")})}},
        .autoGroups = {{"One", {"a"}, "b", panelTemplate({})}, {"Two", {"b"}, std::nullopt, panelTemplate({})}},
    };
    const Json cache = json::parse(encodeTemplateCache(set).toUtf8()).value();
    // The paths below rely on this: part 0 holds the dns section used by "a", part 1 the empty
    // rest that the others use.
    ASSERT_EQ(cache["shared"].size(), 2);
    const struct {
        const char* where;
        Json value;
        const char* kept;
    } damages[] = {
        {"/shared/0", 5, "b c One Two"},  // The part of "a" alone.
        {"/servers/b/s", "1", "a c One Two"}, {"/autos", 1, "a b c"},         {"/autos/0/k", 1, "a b c Two"},
        {"/autos/0/k/0", 2, "a b c Two"},     {"/autos/1/p", 7, "a b c One"}, {"/autos/1/f", false, "a b c One"},
    };
    for (const auto& [where, value, kept] : damages) {
        Json damaged = cache;
        // Indexing by a pointer creates a missing key, which is how Two, stored without a
        // fallback, gets its "f".
        damaged[Json::json_pointer(where)] = value;
        const TemplateSet read = decodeTemplateCache(json::textForm(damaged));
        QStringList names = read.templates.keys();
        for (const AutoGroup& group : read.autoGroups)
            names.append(group.name);
        EXPECT_EQ(names.join(' '), QString(kept)) << where;
        for (const QString& key : read.templates.keys())
            EXPECT_EQ(*read.templates[key], *set.templates[key]) << where;
    }
}

}  // namespace
}  // namespace kivo
