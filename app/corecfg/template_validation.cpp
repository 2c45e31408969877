/*
 * Turns a panel's configuration into a template with checked rules and DNS lists, and finds the
 * servers in it. `validateTemplate` works on a screened copy: it filters outbounds and balancers
 * first, because a rule stays only if it leads to a tag that is left among them.
 * `renameTemplateProxyTag` then edits such a validated template in place, after making sure that
 * no selector depends on the old tag. `templateServerKeys` only reads, and sorts the server
 * outbounds into members and a fallback.
 */
#include "app/corecfg/template_validation.h"

#include "app/corecfg/config_json.h"
#include "app/corecfg/outbounds.h"
#include "app/corecfg/screening.h"
#include "app/corecfg/template_rules.h"

#include <QSet>

namespace kivo {
namespace {

/// The texts that the items of a list have under one key.
QSet<QString> textsUnder(const Json& list, const char* key)
{
    QSet<QString> texts;
    for (const Json& item : json::elements(list)) {
        if (const auto text = json::text(member(item, key)))
            texts.insert(*text);
    }
    return texts;
}

// The tags that a rule may lead to, kept apart because a balancer and an outbound are named under
// different keys.
struct Targets {
    QSet<QString> balancers;
    QSet<QString> outbounds;
};

// Writes to `to` only when the tag is known, so a failed try with one key leaves the rule
// untouched for a try with the next.
bool copyTarget(const Json& from, Json& to, const char* key, const QSet<QString>& known)
{
    const auto tag = json::text(member(from, key));
    if (!tag || !known.contains(*tag))
        return false;
    to[key] = *tag;
    return true;
}

Json validateRules(const Json& rules, const Targets& targets, const QString& name, QStringList& warnings)
{
    Json kept = Json::array();
    int number = 0;
    const auto leaveOut = [&](const QString& why) {
        warnings.append(QString("%1: rule %2 (%3)").arg(name, QString::number(number), why));
    };
    // The number counts every item, even one that is skipped for not being an object, so a warning
    // gives the rule's place in the list.
    for (const Json& rule : rules) {
        ++number;
        if (!rule.is_object())
            continue;
        // The limit counts the rules that were kept, so refused ones do not use it up. One warning
        // stands for all that follow.
        if (kept.size() == kMaxTemplateRules) {
            warnings.append(QString("%1: rules after the %2-th").arg(name, QString::number(kMaxTemplateRules)));
            break;
        }
        auto normalized = normalizeTemplateRule(rule);
        if (!normalized) {
            // Without a disallowed key, the refusal came from a value that failed its check or
            // from the lack of any condition.
            const QStringList keys = disallowedRuleKeys(rule);
            leaveOut(keys.isEmpty() ? "unchecked value" : keys.join(','));
        } else if (copyTarget(rule, *normalized, "balancerTag", targets.balancers) ||
                   copyTarget(rule, *normalized, "outboundTag", targets.outbounds)) {
            kept.push_back(std::move(*normalized));
        } else {
            leaveOut("no such target");
        }
    }
    return kept;
}

Json taggedBalancers(const Json& routing)
{
    Json kept = Json::array();
    // Rules name a balancer by its tag, so one without a text there could not be reached.
    for (const Json& balancer : json::elements(expectList(routing, "balancers"))) {
        if (member(balancer, "tag").is_string())
            kept.push_back(balancer);
    }
    return kept;
}

/// Checks the server's lists in place. False when one loses every entry: the server would then answer for everything.
bool screenDnsServer(Json& server)
{
    constexpr std::string_view kLists[] = {"domains", "expectIPs", "expectedIPs", "unexpectedIPs"};
    if (server.is_object())
        server = withMemberNames(server, kLists);
    for (const std::string_view key : kLists) {
        // "domains" holds names, and the other three lists hold addresses.
        const EntryCheck check = key == "domains" ? normalizeRuleValue : normalizeIpEntry;
        Json* list = editableList(server, std::string(key).c_str());
        if (!list || list->empty())
            continue;
        Json kept = Json::array();
        for (const Json& item : *list) {
            if (const auto entry = check(json::text(item).value_or("")))
                kept.push_back(*entry);
        }
        // Only a list that had entries gets this far. One that was empty from the start is passed
        // over above, as the checks took nothing from it.
        if (kept.empty())
            return false;
        *list = std::move(kept);
    }
    return true;
}

void screenTemplateDns(Json& dns)
{
    // Under a name in another case, a list would reach the core unchecked.
    constexpr std::string_view kNames[] = {"servers", "hosts"};
    dns = withMemberNames(dns, kNames);
    // Screening has left only ASCII host names, so there is none to convert.
    retainDnsEntries(dns, screenDnsServer, [](const QString& host) { return normalizeRuleValue(host).has_value(); });
}

// Selectors match the beginning of a tag: "srv" picks "srv-1", and would lose that outbound once
// it is called "proxy". Unlike an exact reference, such a selector cannot simply be rewritten, as
// it may pick other outbounds too.
bool isSelectedByPrefix(const Json& validated, const QString& tag)
{
    const Json& balancers = expectList(member(validated, "routing"), "balancers");
    return findItem(balancers, [&](const Json& balancer) { return selects(member(balancer, "selector"), tag); }) ||
           selects(member(member(validated, "observatory"), "subjectSelector"), tag) ||
           selects(member(member(validated, "burstObservatory"), "subjectSelector"), tag);
}

void pointAtProxy(Json* list, const char* key, const QString& tag)
{
    if (!list)
        return;
    for (Json& item : *list) {
        if (json::text(member(item, key)) == tag)
            item[key] = kProxyTag;
    }
}

// Changes the outbound's own tag together with the exact references to it: dialer hops, the
// targets of rules and the fallbacks of balancers. A reference left behind would name a tag that
// no longer exists.
void pointReferencesAtProxy(Json& validated, const QString& tag)
{
    pointAtProxy(editableList(validated, "outbounds"), "tag", tag);
    for (Json& outbound : validated["outbounds"]) {
        for (const HopReference& reference : hopReferences()) {
            if (reference.tagIn(outbound) == tag)
                outbound[reference.tag] = kProxyTag;
        }
    }
    if (Json* routing = editableObject(validated, "routing")) {
        pointAtProxy(editableList(*routing, "rules"), "outboundTag", tag);
        pointAtProxy(editableList(*routing, "balancers"), "fallbackTag", tag);
    }
}

}  // namespace

QString configName(const Json& config)
{
    return json::textForm(member(config, "remarks"));
}

Json validateTemplate(const Json& config, QStringList& warnings)
{
    Json document = screenTemplateDocument(config);
    document["outbounds"] = copyObjects(expectList(document, "outbounds"));

    if (Json* routing = editableObject(document, "routing")) {
        // Tested first so that a routing section without balancers does not gain an empty list.
        if (routing->contains("balancers"))
            (*routing)["balancers"] = taggedBalancers(*routing);
        // Collected after the filtering above, so that a rule leading to a dropped balancer or
        // outbound is left out as well.
        const Targets targets{.balancers = textsUnder(member(*routing, "balancers"), "tag"),
                              .outbounds = textsUnder(member(document, "outbounds"), "tag")};
        if (Json* rules = editableList(*routing, "rules"))
            *rules = validateRules(*rules, targets, configName(config), warnings);
    }
    if (Json* dns = editableObject(document, "dns"))
        screenTemplateDns(*dns);
    return document;
}

const Json* findServerOutbound(const Json& config)
{
    const Json& outbounds = expectList(config, "outbounds");
    // An outbound that already has the proxy tag wins over an earlier one in the list; without it,
    // the first proxy outbound is taken.
    const Json* tagged = findItem(outbounds, [](const Json& o) { return tagOf(o) == kProxyTag && isProxyOutbound(o); });
    return tagged ? tagged : findItem(outbounds, isProxyOutbound);
}

bool renameTemplateProxyTag(Json& validated)
{
    auto* outbound = const_cast<Json*>(findServerOutbound(validated));  // It lies inside `validated`.
    // This is also the way out when the server outbound has the proxy tag already.
    if (!outbound || findTagged(member(validated, "outbounds"), kProxyTag))
        return false;

    // `tag` is a copy of the text, so it keeps the old name while the outbound it came from is
    // changed. An outbound without a tag cannot be referred to, and simply gets one.
    if (const auto tag = json::text(member(*outbound, "tag"))) {
        if (isSelectedByPrefix(validated, *tag))
            return false;
        pointReferencesAtProxy(validated, *tag);
    } else {
        (*outbound)["tag"] = kProxyTag;
    }
    return true;
}

// A server is a fallback when a balancer names its tag as such or the tag contains "fallback", and
// only the first one is kept. Servers tagged "srv-1", "srv-2" and "fallback-1" give two members
// and one fallback.
TemplateServerKeys templateServerKeys(const Json& config)
{
    const Json& outbounds = expectList(config, "outbounds");
    const QSet<QString> hops = referencedDialerTags(outbounds);
    QSet<QString> fallbackTags = textsUnder(expectList(member(config, "routing"), "balancers"), "fallbackTag");
    fallbackTags.remove("");

    TemplateServerKeys keys;
    for (const Json& outbound : json::elements(outbounds)) {
        const QString tag = tagOf(outbound);
        const auto key = outboundAddressKey(outbound);
        if (!key || !isProxyOutbound(outbound) || hops.contains(tag))
            continue;
        if (!fallbackTags.contains(tag) && !tag.contains(u"fallback"))
            keys.members.append(*key);
        else if (!keys.fallback)
            keys.fallback = key;
    }
    // Several outbounds may lead to one server, which counts once.
    keys.members.removeDuplicates();
    return keys;
}

}  // namespace kivo
