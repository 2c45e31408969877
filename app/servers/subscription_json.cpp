#include "app/servers/subscription_json.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/core_refusals.h"
#include "app/corecfg/outbounds.h"
#include "app/corecfg/screening.h"
#include "app/corecfg/template_rules.h"
#include "app/corecfg/template_validation.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace kivo {
namespace {

struct PanelConfig {
    QString name;
    bool isAuto = false;
    Json document;
};

using PanelConfigs = std::vector<PanelConfig>;

bool isAutoTemplate(const Json& config)
try {
    return templateServerKeys(config).members.size() >= 2;
} catch (const ConfigTypeError&) {
    return false;
}

PanelConfigs parseJsonConfigs(const QString& text, std::optional<QString>& problem)
{
    QString found;
    Json list = json::parse(text.toUtf8(), &found).value_or(nullptr);
    if (!found.isEmpty())
        problem = found;
    if (!list.is_array())
        list = Json::array({std::move(list)});

    PanelConfigs configs;
    for (const Json& config : objectsOf(list)) {
        Json document = withSectionNames(config);
        configs.push_back({configName(document), isAutoTemplate(document), std::move(document)});
    }
    return configs;
}

/// Hands each server of a list to at most one configuration.
class ServerPool {
public:
    explicit ServerPool(ServerList servers)
    {
        numberServers(servers);
        for (const ServerEntry& server : std::as_const(servers))
            free_[server.addressKey()].append(server);
    }

    /// The key of the first free server at the endpoint that has the name, when one is given.
    std::optional<QString> take(const QString& endpoint, const std::optional<QString>& name)
    {
        ServerList& servers = free_[endpoint];
        const auto found = name ? std::ranges::find(servers, *name, &ServerEntry::name) : servers.begin();
        if (found == servers.end())
            return std::nullopt;
        return servers.takeAt(found - servers.begin()).serverKey();
    }

private:
    QHash<QString, ServerList> free_;
};

class TemplateSetBuilder {
public:
    TemplateSet build(const PanelConfigs& configs, const ServerList& servers) &&
    {
        for (const PanelConfig& config : configs)
            guarded(config, [&] { addConfig(config); });
        matchCandidates(ServerPool(servers));
        for (const Candidate& candidate : candidates_)
            guarded(*candidate.config, [&] { addTemplate(candidate); });
        return std::move(set_);
    }

private:
    /// A single-server configuration on its way to a server of the list.
    struct Candidate {
        const PanelConfig* config;
        QString endpoint;
        bool taggedProxy;
        std::optional<QString> serverKey;
    };

    // One value that the core refuses would keep it from running any server.
    void addConfig(const PanelConfig& config)
    {
        const auto use = config.isAuto ? TemplateUse::automaticChoice : TemplateUse::ownServer;
        if (const auto refusal = templateRefusal(config.document, use))
            return refuse(config, *refusal);
        config.isAuto ? addAutoGroup(config) : addCandidate(config);
    }

    void addAutoGroup(const PanelConfig& config)
    {
        if (autoNames_.contains(config.name))
            return refuse(config, "second auto choice with this name");
        autoNames_.insert(config.name);

        const auto [members, fallback] = templateServerKeys(config.document);
        const auto validated = std::make_shared<const Json>(validateTemplate(config.document, set_.reasons));
        set_.autoGroups.append({config.name, members, fallback, validated});
    }

    void addCandidate(const PanelConfig& config)
    {
        const Json* outbound = findServerOutbound(config.document);
        const auto endpoint = outbound ? outboundAddressKey(*outbound) : std::nullopt;
        if (!endpoint)
            return refuse(config, "no server outbound");
        candidates_.push_back({&config, *endpoint, tagOf(*outbound) == kProxyTag});
    }

    // Several servers may share an endpoint, so names decide first.
    void matchCandidates(ServerPool pool)
    {
        for (Candidate& candidate : candidates_)
            candidate.serverKey = pool.take(candidate.endpoint, candidate.config->name);
        for (Candidate& candidate : candidates_) {
            if (!candidate.serverKey)
                candidate.serverKey = pool.take(candidate.endpoint, std::nullopt);
        }
    }

    void addTemplate(const Candidate& candidate)
    {
        const PanelConfig& config = *candidate.config;
        if (!candidate.serverKey)
            return refuse(config, "no such server among the links");

        Json validated = validateTemplate(config.document, set_.reasons);
        if (!candidate.taggedProxy && !renameTemplateProxyTag(validated)) {
            const QString tag = tagOf(*findServerOutbound(config.document));
            return refuse(config, "server outbound \"" + tag + "\" cannot become \"proxy\"");
        }
        set_.templates.insert(*candidate.serverKey, std::make_shared<const Json>(std::move(validated)));
    }

    template <class Step>
    void guarded(const PanelConfig& config, Step step)
    {
        try {
            step();
        } catch (const ConfigTypeError& error) {
            refuse(config, "unreadable config (" + errorText(error) + ')');
        }
    }

    void refuse(const PanelConfig& config, const QString& why) { set_.reasons.append(config.name + ": " + why); }

    TemplateSet set_;
    QSet<QString> autoNames_;
    std::vector<Candidate> candidates_;
};

void recordSpares(const Json& balancer, const Json& outbounds, SpareMap& spares)
{
    const Json& fallbackTag = member(balancer, "fallbackTag");
    const Json* fallback = findItem(outbounds, [&](const Json& outbound) {
        return member(outbound, "tag") == fallbackTag && findOutboundServer(outbound);
    });
    if (!fallbackTag.is_string() || fallbackTag == "" || !fallback)
        return;

    Json selector = json::elements(member(balancer, "selector"));
    std::erase(selector.get_ref<Json::array_t&>(), "");
    const QString spare = *outboundAddressKey(*fallback);
    for (const Json& outbound : json::elements(outbounds)) {
        const Json& tag = member(outbound, "tag");
        const auto endpoint = outboundAddressKey(outbound);
        const bool balanced = tag.is_string() && tag != fallbackTag && selects(selector, tagOf(outbound));
        if (balanced && endpoint && endpoint != spare && !spares.contains(*endpoint))
            spares.insert(*endpoint, spare);
    }
}

SpareMap spareServersFromJson(const PanelConfigs& configs)
{
    SpareMap spares;
    for (const PanelConfig& config : configs) {
        if (config.isAuto)
            continue;
        for (const Json& balancer : json::elements(member(member(config.document, "routing"), "balancers")))
            recordSpares(balancer, member(config.document, "outbounds"), spares);
    }
    return spares;
}

RuleList rulesFromJson(const PanelConfigs& configs)
try {
    for (const bool isAuto : {false, true}) {
        for (const PanelConfig& config : configs) {
            if (config.isAuto != isAuto)
                continue;
            if (RuleList rules = templateRulesAsServiceRules(config.document); !rules.empty())
                return rules;
        }
    }
    return {};
} catch (const ConfigTypeError&) {
    return {};
}

}  // namespace

SubscriptionResult mergeSubscriptionJson(SubscriptionResult result, const std::optional<QString>& jsonText)
{
    if (!jsonText || result.servers.isEmpty())
        return result;

    const PanelConfigs configs = parseJsonConfigs(*jsonText, result.jsonUnreadable);
    result.jsonPresent = !configs.empty();
    result.rules = rulesFromJson(configs);
    result.spareMap = spareServersFromJson(configs);
    result.templates = TemplateSetBuilder().build(configs, result.servers);
    return result;
}

}  // namespace kivo
