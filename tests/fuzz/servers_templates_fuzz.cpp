// Whatever a panel sends, the cache gives back what went in, and a TUN document made from it either fails with the one
// expected error or passes the service's screening.

#include "app/corecfg/config_json.h"
#include "app/corecfg/connection_description.h"
#include "app/corecfg/core_config.h"
#include "app/corecfg/template_choice.h"
#include "app/model/server_link.h"
#include "app/servers/subscription_json.h"
#include "app/servers/template_cache.h"
#include "service/portable/config_screening.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

// Builds the document for one server, as a member of an automatic group or, with a null group, on
// its own. The handler around the whole body accepts ConfigTypeError as a refusal of the panel's
// data; another exception escapes and ends the run.
static void buildDocument(const SubscriptionResult& result, const AutoGroup* group, const ServerEntry& server)
try {
    // The split rule ties a.exe to the first of the fixed servers by its host and port. Only that
    // server has an entry in the address map, so documents are built both with and without a known
    // address.
    const CoreConfigOptions options{
        .tun = true,
        .statsPort = 1,
        .split = splitRoutingFor({.appServers = {{"a.exe", "a.test:443"}}}, result.servers, result.templates),
        .serviceRules = result.rules,
        .serverTemplate = templateForServer(result.templates, group, server),
        .addressMap = {{"a.test", "192.0.2.1"}},
        .geoCatalog = GeoCatalog{.siteCategories = {"video"}},
    };
    // The description is discarded: the call is here to show that it copes with the same template.
    describeConnection({{.server = server, .serverTemplate = options.serverTemplate}});
    // An empty answer from the screening means acceptance, so any text in it is a failure.
    if (!service::ScreenCoreConfig(json::encode(buildCoreConfig(server, options)).toStdString()).empty())
        std::abort();
} catch (const ConfigTypeError&) {
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ServerList kServers = parseSubscriptionBody("vless://1@a.test:443\nvless://2@b.test:443");

    const QString text = QString::fromUtf8(QByteArrayView(data, size));
    const SubscriptionResult result = mergeSubscriptionJson({.servers = kServers}, text);
    // The comparison is between encoded texts, so what the encoder leaves out or reorders the
    // first time does not count, but a second pass must change nothing.
    const QString cache = encodeTemplateCache(result.templates);
    if (encodeTemplateCache(decodeTemplateCache(cache)) != cache)
        std::abort();

    // Both servers are tried alone and with each group: three groups give 2 * (1 + 3) = 8
    // documents.
    for (const ServerEntry& server : kServers) {
        buildDocument(result, nullptr, server);
        for (const AutoGroup& group : result.templates.autoGroups)
            buildDocument(result, &group, server);
    }
    return 0;
}
