#include "app/corecfg/rule_values.h"

#include "app/base/codecs.h"

#include <span>

namespace kivo {

QStringList ruleValueStrings(const Json& value)
{
    QStringList texts;
    for (const Json& item : value.is_array() ? std::span(json::elements(value)) : std::span(&value, 1)) {
        if (item.is_number() || (item.is_string() && item != ""))
            texts.append(json::textForm(item));
    }
    return texts;
}

QStringList commaSeparatedValues(const Json& value)
{
    QStringList pieces = ruleValueStrings(value).join(',').split(',');
    for (QString& piece : pieces)
        piece = piece.trimmed();
    pieces.removeAll("");
    return pieces;
}

RuleMatch portMatches(const Json& value, int port)
{
    return matchAny(commaSeparatedValues(value), [port](const QString& entry) {
        const auto low = parseInteger(entry.section('-', 0, 0).trimmed());
        const auto high = entry.contains('-') ? parseInteger(entry.section('-', 1).trimmed()) : low;
        return low && high ? matchIf(*low <= port && port <= *high) : RuleMatch::undecidable;
    });
}

}  // namespace kivo
