/*
 * Checks and normalises the values of user routing rules and moves the rules to and from JSON.
 * Typed text and stored text pass through the same normalisation, so a rule read back is held to
 * the same conditions as a new one, and an entry that fails them gives no rule at all.
 */
#include "app/model/user_rule.h"

#include "app/base/host_name.h"
#include "app/base/ip_address.h"

#include <QRegularExpression>
#include <QStringList>

namespace kivo {
namespace {

const QStringList kActionNames = {"proxy", "direct", "block"};  // In the order of `RuleAction`.

std::optional<QString> normalizeSite(QString site)
{
    static const QRegularExpression kScheme("^[a-z]+://");
    static const QRegularExpression kAnySubdomain(R"(^(www|\*)\.)");

    site = site.remove(kScheme).section('/', 0, 0).remove(kAnySubdomain);
    const bool address = IpAddress::parse(site).has_value();  // As a site it would match nothing.
    if (address || !isDomainName(site) || !hostToAscii(site))
        return std::nullopt;
    return site;
}

}  // namespace

Json UserRule::toJson() const
{
    Json entry = Json::object();
    if (ip)
        entry["ip"] = true;
    entry["value"] = value;
    entry["action"] = kActionNames.at(static_cast<qsizetype>(action));
    if (server)
        entry["server"] = *server;
    return entry;
}

std::optional<UserRule> userRuleFromJson(const Json& entry)
{
    const bool ip = json::isTrue(json::member(entry, "ip"));
    const auto value = normalizeUserRuleValue(json::text(json::member(entry, "value")).value_or(""), ip);
    // An unknown or absent action gives -1 and rejects the entry before the cast to the enum.
    const qsizetype action = kActionNames.indexOf(json::text(json::member(entry, "action")).value_or(""));
    if (!value || action < 0)
        return std::nullopt;

    UserRule rule{.ip = ip, .value = *value, .action = static_cast<RuleAction>(action)};
    if (const auto server = json::text(json::member(entry, "server"));
        server && !server->isEmpty() && rule.action == RuleAction::proxy)
        rule.server = server;
    return rule;
}

std::optional<QString> normalizeUserRuleValue(const QString& text, bool isIp)
{
    const QString value = text.trimmed().toLower();
    // A geo token must be of the rule's own kind: "geoip:de" passes for an address rule and is
    // refused for a site rule.
    if (isGeoToken(value))
        return value.startsWith(u"geoip:") == isIp ? std::optional(value) : std::nullopt;
    if (isIp)
        return IpNetwork::parse(value) ? std::optional(value) : std::nullopt;
    return normalizeSite(value);
}

bool isGeoToken(const QString& text)
{
    static const QRegularExpression kGeoTokenPattern(R"(^(geosite|geoip):[a-z0-9_!-]+\z)");
    return kGeoTokenPattern.match(text.toLower()).hasMatch();
}

}  // namespace kivo
