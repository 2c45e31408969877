/*
 * Rebuilds routing rules from nothing but the conditions in `kConditions`, so a key or value that
 * was not checked cannot slip through. `normalizeTemplateRule` refuses a rule with an unlisted
 * condition, then passes each value to its `Condition::normalize`, where null refuses the whole
 * rule. `templateRulesAsServiceRules` runs a configuration's rules through it and replaces their
 * targets, judged by the protocol of the outbound that each one names.
 */
#include "app/corecfg/template_rules.h"

#include "app/base/codecs.h"
#include "app/base/host_name.h"
#include "app/base/ip_address.h"
#include "app/corecfg/config_json.h"
#include "app/corecfg/outbounds.h"
#include "app/corecfg/regex_syntax.h"
#include "app/model/user_rule.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace kivo {
namespace {

constexpr size_t kMaxListItems = 20000;
constexpr qsizetype kMaxEntryLength = 255;
constexpr qsizetype kMaxRuleTagLength = 64;
constexpr size_t kMaxAttributes = 20;

std::optional<QString> keptIf(bool acceptable, const QString& text)
{
    return acceptable ? std::optional(text) : std::nullopt;
}

bool hasWhitespace(const QString& text)
{
    return std::ranges::any_of(text, [](QChar c) { return c.isSpace(); });
}

// The syntax check knows what the core's engine refuses; the compiler says whether the rest is well formed.
bool isCoreRegex(const QString& pattern)
{
    return !pattern.isEmpty() && isCoreRegexSyntax(pattern) && QRegularExpression(pattern).isValid();
}

std::optional<QString> checkProtocol(const QString& text)
{
    return keptIf(isOneOf(text, {u"http", u"tls", u"quic", u"bittorrent"}), text);
}

std::optional<QString> checkUser(const QString& text)
{
    return keptIf(!hasWhitespace(text) && !text.contains('"'), text);
}

// Each of the next four gives the value to keep for a condition, or null.

template <EntryCheck check>
Json sanitizeRuleList(const Json& value)
{
    // Starts as null and becomes an array with the first `push_back`. Bad entries are dropped one
    // by one, but when none is left the null makes `normalizeTemplateRule` refuse the rule.
    Json kept;
    for (const Json& item : json::elements(value) | std::views::take(kMaxListItems)) {
        const auto text = json::text(item);
        if (const auto entry = text && text->size() <= kMaxEntryLength ? check(*text) : std::nullopt)
            kept.push_back(*entry);
    }
    return kept;
}

// One bad range refuses the whole value, unlike in the entry lists. A single port is its own first
// and last bound, so "443" is read as 443 to 443. "80,1000-2000" passes, while "2000-1000" fails
// on its order and "1-2-3" on its three bounds.
Json validatePortList(const Json& value)
{
    const QString list = json::textForm(value).remove(' ');
    for (const QString& range : list.split(',')) {
        const QStringList bounds = range.split('-');
        const auto low = parsePort(bounds.first());
        const auto high = parsePort(bounds.last());
        if (bounds.size() > 2 || !low || !high || *high < *low)
            return nullptr;
    }
    return list;
}

Json validateNetwork(const Json& value)
{
    const QString network = json::textForm(value).remove(' ');
    return isOneOf(network, {u"tcp", u"udp", u"tcp,udp", u"udp,tcp"}) ? Json(network) : Json();
}

Json validateAttributes(const Json& value)
{
    const bool valid = value.is_object() && !value.empty() && value.size() <= kMaxAttributes &&
                       std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_string(); });
    return valid ? value : Json();
}

// A condition that a rule may have, with the function that gives its value to keep.
struct Condition {
    const char* key;
    Json (*normalize)(const Json&);
};

// Serves both as the list of allowed keys in `disallowedRuleKeys` and as the work list of
// `normalizeTemplateRule`, so the two cannot disagree about a condition.
constexpr Condition kConditions[] = {
    {"domain", sanitizeRuleList<normalizeRuleValue>},
    {"ip", sanitizeRuleList<normalizeIpEntry>},
    {"source", sanitizeRuleList<normalizeIpEntry>},
    {"port", validatePortList},
    {"sourcePort", validatePortList},
    {"network", validateNetwork},
    {"protocol", sanitizeRuleList<checkProtocol>},
    {"user", sanitizeRuleList<checkUser>},
    {"attrs", validateAttributes},
};

// Any protocol other than these two counts as leading to a server.
const char* serviceTargetOf(const QString& protocol)
{
    if (protocol == u"freedom")
        return kDirectTag;
    return protocol == u"blackhole" ? kBlockTag : kProxyTag;
}

}  // namespace

std::optional<QString> normalizeRuleValue(const QString& value)
{
    // `\z` is used because `$` would also accept a line break at the end.
    static const QRegularExpression kName(R"(^(domain:|full:|keyword:)?([\p{L}\p{M}\p{N}_.-]+)\z)");
    constexpr QStringView kRegexPrefix = u"regexp:";

    if (value.startsWith(kRegexPrefix))
        return keptIf(!hasWhitespace(value) && isCoreRegex(value.mid(kRegexPrefix.size())), value);
    if (value.startsWith(u"geosite:"))
        return keptIf(isGeoToken(value), value);

    // Only the name is converted, and the prefix goes back in front of it: "full:bücher.example"
    // becomes "full:xn--bcher-kva.example". A name without a prefix stays without one.
    const auto name = kName.match(value);
    const auto ascii = name.hasMatch() ? hostToAscii(name.captured(2)) : std::nullopt;
    return ascii ? std::optional<QString>(name.captured(1) + *ascii) : std::nullopt;
}

std::optional<QString> normalizeIpEntry(const QString& text)
{
    return keptIf(text.startsWith(u"geoip:") ? isGeoToken(text) : IpNetwork::parse(text).has_value(), text);
}

bool isRuleCondition(std::string_view key)
{
    // An unknown key counts as a condition, so that it gets the rule refused instead of vanishing
    // unnoticed.
    return key != "type" && key != "outboundTag" && key != "balancerTag" && key != "ruleTag";
}

QStringList disallowedRuleKeys(const Json& rule)
{
    QStringList keys;
    for (const auto& [key, value] : json::members(rule)) {
        if (isRuleCondition(key) && std::ranges::count(kConditions, key, &Condition::key) == 0)
            keys.append(QString::fromStdString(key));
    }
    return keys;
}

std::optional<Json> normalizeTemplateRule(const Json& rule)
{
    // Leaving out just the unlisted condition would make the rule match more connections than it
    // was written for.
    if (!disallowedRuleKeys(rule).isEmpty())
        return std::nullopt;

    Json normalized = {{"type", "field"}};
    for (const auto& [key, normalize] : kConditions) {
        // A listed condition that is written as null counts as absent.
        const Json& value = member(rule, key);
        if (value.is_null())
            continue;
        normalized[key] = normalize(value);
        if (normalized[key].is_null())
            return std::nullopt;
    }
    // Only "type" is there, so the rule had no condition.
    if (normalized.size() == 1)
        return std::nullopt;

    // The tag has no part in the matching, so one that is too long is dropped and the rule stays.
    if (const auto tag = json::text(member(rule, "ruleTag")); tag && tag->size() <= kMaxRuleTagLength)
        normalized["ruleTag"] = *tag;
    return normalized;
}

RuleList templateRulesAsServiceRules(const Json& config)
{
    const Json& written = member(member(config, "routing"), "rules");
    if (!written.is_array())
        return {};

    // Maps each outbound's tag to a service target: an outbound "out" with the protocol "freedom"
    // makes rules for "out" lead to `kDirectTag`. When a tag occurs twice, the later outbound
    // counts.
    QHash<QString, const char*> targets;
    for (const Json& outbound : objectsOf(expectList(config, "outbounds")))
        targets.insert(tagOf(outbound), serviceTargetOf(json::textForm(member(outbound, "protocol"))));

    RuleList rules;
    // The limit counts the rules as written, so refused ones use it up too.
    for (const Json& rule : objectsOf(written) | std::views::take(kMaxTemplateRules)) {
        const bool balanced = !member(rule, "balancerTag").is_null();
        // A balancer's rule leads to the proxy whatever the balancer selects. A tag that no
        // outbound has gives a null target, and the rule is skipped below.
        const char* target = balanced ? kProxyTag : targets.value(json::textForm(member(rule, "outboundTag")));
        auto normalized = normalizeTemplateRule(rule);
        if (!normalized || !target)
            continue;
        (*normalized)["outboundTag"] = target;
        rules.push_back(std::move(*normalized));
    }
    return rules;
}

// A rule matches everything when each of its conditions covers its whole range: "network" as
// "tcp,udp" with "port" as "0-65535" passes, and so does a rule without conditions. A "domain" key
// or the network "tcp" alone makes it false.
bool isCatchAllRule(const Json& rule)
{
    for (const auto& [key, value] : json::members(rule)) {
        const bool everyNetwork =
            key == "network" && isOneOf(json::textForm(value).remove(' '), {u"tcp,udp", u"udp,tcp"});
        const bool everyPort = key == "port" && isOneOf(json::textForm(value), {u"0-65535", u"1-65535"});
        if (isRuleCondition(key) && !everyNetwork && !everyPort)
            return false;
    }
    return true;
}

}  // namespace kivo
