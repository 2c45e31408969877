#pragma once

// The routing rules of a panel's configuration, rewritten into a small form of which every value was checked: one bad
// value would keep the core from starting.

#include "app/base/json.h"
#include "app/model/template_set.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace kivo {

inline constexpr size_t kMaxTemplateRules = 1000;

/// Gives the text to keep for one entry of a list, or none when it is not acceptable.
using EntryCheck = std::optional<QString> (*)(const QString&);

/// An `EntryCheck` of domain lists; it converts international names to ASCII.
std::optional<QString> normalizeRuleValue(const QString& value);
/// An `EntryCheck` of address lists.
std::optional<QString> normalizeIpEntry(const QString& text);

/// Whether a key of a rule says which connections it matches, rather than where they go.
bool isRuleCondition(std::string_view key);

/// The keys of a rule that an imported rule may not have.
QStringList disallowedRuleKeys(const Json& rule);

/// The rule's checked conditions, without a target; none when it has no condition or one that cannot be kept.
std::optional<Json> normalizeTemplateRule(const Json& rule);

/// The configuration's rules for servers without a template: each leads to "proxy", "direct" or "block".
RuleList templateRulesAsServiceRules(const Json& config);

/// Whether the rule matches every connection.
bool isCatchAllRule(const Json& rule);

}  // namespace kivo
