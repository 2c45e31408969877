#pragma once

// The values of a routing rule's conditions, read as leniently as the core reads them.

#include "app/base/json.h"

#include <QStringList>

#include <algorithm>

namespace kivo {

/// The answer of a test that cannot always be made without the core.
enum class RuleMatch { no, undecidable, yes };

constexpr RuleMatch matchIf(bool matched)
{
    return matched ? RuleMatch::yes : RuleMatch::no;
}

/// `yes` when the test says so of some item, else `undecidable` when it says that of one.
template <class Items, class Test>
RuleMatch matchAny(const Items& items, Test test)
{
    RuleMatch best = RuleMatch::no;
    for (auto item = items.begin(); item != items.end() && best != RuleMatch::yes; ++item)
        best = std::max(best, test(*item));
    return best;
}

/// The non-empty texts and the numbers of a list, or of a single value.
QStringList ruleValueStrings(const Json& value);
/// The same with every text cut at its commas.
QStringList commaSeparatedValues(const Json& value);

/// Whether a list of ports and ranges holds the port; an entry that is neither is undecidable.
RuleMatch portMatches(const Json& value, int port);

}  // namespace kivo
