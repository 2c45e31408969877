#pragma once

#include "app/base/json.h"
#include "app/model/enums.h"

#include <QString>

#include <optional>

namespace kivo {

/// Sends one site with its subdomains, one subnet or one geo list through the VPN, directly or into a block.
struct UserRule {
    bool ip = false;  ///< An address rule rather than a site rule.
    QString value;    ///< As `normalizeUserRuleValue` gives it.
    RuleAction action = RuleAction::proxy;
    std::optional<QString> server;  ///< For `proxy` only: the key of the rule's own server.

    Json toJson() const;

    bool operator==(const UserRule&) const = default;
};

/// Reads what `UserRule::toJson` wrote, checking the value again; none for anything else.
std::optional<UserRule> userRuleFromJson(const Json& entry);

/// The stored form of what the user typed (a site loses its scheme, path and "www."), or none when it is not a value
/// of that kind of rule. An address is never a site, with or without a scheme or a path.
std::optional<QString> normalizeUserRuleValue(const QString& text, bool isIp);

/// Whether the text has the form "geosite:name" or "geoip:name", in any case. The list need not exist.
bool isGeoToken(const QString& text);

}  // namespace kivo
