// The service refuses a whole document for one bad member, so a subscription that could slip one past the app's own
// screening could keep TUN mode from ever starting.

#include "app/corecfg/core_config.h"
#include "app/corecfg/template_choice.h"
#include "app/servers/subscription_json.h"
#include "service/portable/config_screening.h"
#include "tests/fakes/corecfg/panel.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

std::string refusalOf(const Json& document)
{
    return service::ScreenCoreConfig(json::encode(document).toStdString());
}

/// An object of members of which the service refuses each.
Json poison()
{
    Json members =
        R"({"Listen": "/run/socket", "ACCESS": "C:/log", "error": "None", "ключ": "", "a\"b": "", "a\\b": "", "\n": ""})"_ordered;
    for (const char* key :
         {"api", "Env", "geodata", "masterKeyLog", "certificateFile", "keyFile", "masquerade", "xdriveSettings",
          "remoteFolder", "script", "dsSettings", "dnsLog", "webhook", "fallbacks", "reverse"})
        members[key] = "x";
    members["deep"] = Json::parse(std::string(70, '[') + std::string(70, ']'));
    return members;
}

/// The value with the poison in every object, at any depth.
Json poisoned(Json value)
{
    if (value.is_primitive())
        return value;
    for (Json& item : value)
        item = poisoned(item);
    if (value.is_object())
        value.update(poison());
    return value;
}

TEST(HostileSubscription, EveryTunDocumentPassesTheServicesScreening)
{
    const Json members = poison();
    for (const auto& [key, value] : members.items())
        ASSERT_NE(refusalOf({{key, value}}), "") << key;

    const Json rest =
        R"({"log": {}, "inbounds": [{}], "dns": {"servers": [{"address": "1.1.1.1"}]}, "fakedns": [{}], "policy": {"system": {}},
        "observatory": {}, "routing": {"domainMatcher": {}, "balancers": [{"tag": "pool", "selector": ["hop"]}], "rules": [{"port": 1, "outboundTag": "proxy"}]}})"_ordered;
    const Json first = outboundTo("a.test", "proxy", dialingThrough("hop"));
    Json configs = poisoned(Json::array({panelConfig({first, outboundTo("hop.test", "hop")}, rest),
                                         panelConfig({first, outboundTo("b.test", "b")}, rest)}));
    // Only within "attrs" can a rule keep names of the panel's choosing.
    configs[0]["routing"]["rules"].push_back(
        R"({"attrs": {"api": "", "é": "", "listen": "x"}, "outboundTag": "proxy"})"_ordered);

    ServerEntry fromLink = serverAt("c.test");
    fromLink.params = {{"type", "xhttp"}, {"extra", json::textForm(members)}, {"fm", json::textForm(members)}};
    const SubscriptionResult result =
        mergeSubscriptionJson({.servers = {serverAt("a.test"), serverAt("b.test"), fromLink}}, json::textForm(configs));
    ASSERT_EQ(result.rules.size(), 1);

    CoreConfigOptions options{.tun = true, .statsPort = 1, .probePort = 2, .lanPort = 3, .serviceRules = result.rules};
    const SplitChoices choices{.appServers = {{"программа.exe", "a.test:443"}, {"b.exe", "c.test:443"}}};
    options.split = splitRoutingFor(choices, result.servers, result.templates);

    const ServerTemplate kTemplates[] = {
        nullptr, result.templates.templates.first(),
        templateForServer(result.templates, &result.templates.autoGroups.first(), result.servers[1]),
        std::make_shared<const Json>(configs[0]),  // Never validated, as from a cache that was tampered with.
    };
    for (const ServerTemplate& serverTemplate : kTemplates) {
        options.serverTemplate = serverTemplate;
        for (const ServerEntry& server : result.servers)
            EXPECT_EQ(refusalOf(buildCoreConfig(server, options)), "") << server.name.toStdString();
    }
}

}  // namespace
}  // namespace kivo
