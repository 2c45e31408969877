#include "app/corecfg/regex_syntax.h"

#include <QRegularExpression>

#include <optional>

namespace kivo {
namespace {

constexpr int kMostRepeats = 1000;

/// A match that begins at `start`, without a copy of the rest: patterns may be long.
QRegularExpressionMatch matchAt(const QRegularExpression& expression, QStringView pattern, qsizetype start)
{
    return expression.match(pattern, start, QRegularExpression::NormalMatch,
                            QRegularExpression::AnchorAtOffsetMatchOption);
}

bool isAsciiAlphanumeric(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

bool isOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

/// An escape that stands for a character or a class of them, inside a class as well as outside.
bool isCharacterEscape(QChar c, QChar next)
{
    if (c.unicode() < 0x80 && !isAsciiAlphanumeric(c))
        return true;  // Escaped punctuation is itself.
    if (c >= u'1' && c <= u'7')
        return isOctalDigit(next);  // A single digit would be a back-reference.
    return QStringView(u"0afnrtvxdDsSwWpP").contains(c);
}

/// Where the escape at `start` ends, or none when the core does not know it.
std::optional<qsizetype> escapeEnd(QStringView pattern, qsizetype start, bool inClass)
{
    if (start + 1 == pattern.size())
        return std::nullopt;
    const QChar c = pattern[start + 1];
    const QChar next = start + 2 < pattern.size() ? pattern[start + 2] : QChar();
    if (!isCharacterEscape(c, next) && (inClass || !QStringView(u"AbBz").contains(c)))
        return std::nullopt;
    if (QStringView(u"xpP").contains(c) && next == u'{') {
        const qsizetype brace = pattern.indexOf(u'}', start + 3);
        return brace < 0 ? std::nullopt : std::optional(brace + 1);
    }
    return start + 2;
}

/// A whole number as the core reads one in a count: no sign and no leading zero.
std::optional<int> countAt(QStringView pattern, qsizetype& i)
{
    const qsizetype start = i;
    while (i < pattern.size() && pattern[i].isDigit() && pattern[i].unicode() < 0x80)
        ++i;
    const QStringView digits = pattern.sliced(start, i - start);
    if (digits.isEmpty() || (digits.size() > 1 && digits[0] == u'0'))
        return std::nullopt;
    return digits.size() > 4 ? kMostRepeats + 1 : digits.toInt();
}

/// Where a count such as "{2}", "{2,}" or "{2,5}" at `start` ends, or none when the braces are plain characters.
/// Sets `refused` for a count that the core refuses.
std::optional<qsizetype> countEnd(QStringView pattern, qsizetype start, bool& refused)
{
    qsizetype i = start + 1;
    const auto least = countAt(pattern, i);
    if (!least)
        return std::nullopt;
    std::optional<int> most = least;
    if (i < pattern.size() && pattern[i] == u',') {
        ++i;
        most = i < pattern.size() && pattern[i] == u'}' ? least : countAt(pattern, i);
    }
    if (!most || i >= pattern.size() || pattern[i] != u'}')
        return std::nullopt;
    refused = *least > kMostRepeats || *most > kMostRepeats || *most < *least;
    return i + 1;
}

/// Where the class at `start` ends, or none when the core would not read it. `lastNameEnd` is where the pattern's last
/// ":]" is: a "[:" before it begins a named class.
std::optional<qsizetype> classEnd(QStringView pattern, qsizetype start, qsizetype lastNameEnd)
{
    static const QRegularExpression kNamedClass(
        R"(\[:\^?(alnum|alpha|ascii|blank|cntrl|digit|graph|lower|print|punct|space|upper|word|xdigit):\])");

    qsizetype i = start + 1;
    if (i < pattern.size() && pattern[i] == u'^')
        ++i;
    if (i < pattern.size() && pattern[i] == u']')
        ++i;  // A "]" that comes first is itself.
    while (i < pattern.size()) {
        const QStringView rest = pattern.sliced(i);
        if (rest[0] == u']')
            return i + 1;
        if (rest.startsWith(u"[:") && lastNameEnd >= i + 2) {
            const auto named = matchAt(kNamedClass, pattern, i);
            if (!named.hasMatch())
                return std::nullopt;
            i += named.capturedLength();
        } else if (rest[0] == u'\\') {
            const auto end = escapeEnd(pattern, i, true);
            if (!end)
                return std::nullopt;
            i = *end;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

/// Where the group's opening "(?" at `start` ends, as the core knows it: a name, or flags before ":" or ")"; none
/// for any other, such as a look-around, an atomic group, a recursion or a conditional.
std::optional<qsizetype> groupOpeningEnd(QStringView pattern, qsizetype start, bool& flagsOnly)
{
    static const QRegularExpression kOpening(R"(\(\?(?:P?<\w+>|[imsU]*(?:-[imsU]+)?([:)])))");
    const auto opening = matchAt(kOpening, pattern, start);
    if (!opening.hasMatch())
        return std::nullopt;
    flagsOnly = opening.captured(1) == u")";
    return start + opening.capturedLength();
}

}  // namespace

bool isCoreRegexSyntax(QStringView pattern)
{
    bool operand = false;   // There is something before that a repetition would repeat.
    bool repeated = false;  // That something is a repetition itself: the core refuses to repeat it again.
    const qsizetype lastNameEnd = pattern.lastIndexOf(u":]");
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        bool refusedCount = false;
        const auto count = c == u'{' ? countEnd(pattern, i, refusedCount) : std::nullopt;
        if (c == u'*' || c == u'+' || c == u'?' || count) {
            if (!operand || repeated || refusedCount)
                return false;
            i = count.value_or(i + 1);
            if (i < pattern.size() && pattern[i] == u'?')
                ++i;  // Lazy, which the core knows.
            repeated = true;
            continue;
        }

        repeated = false;
        if (pattern.sliced(i).startsWith(u"\\Q")) {
            const qsizetype quoteEnd = pattern.indexOf(u"\\E", i + 2);
            operand = operand || quoteEnd != i + 2;  // The quoted text is plain characters.
            i = quoteEnd < 0 ? pattern.size() : quoteEnd + 2;
            continue;
        }
        bool flagsOnly = false;
        std::optional<qsizetype> end = i + 1;
        if (c == u'\\')
            end = escapeEnd(pattern, i, false);
        else if (c == u'[')
            end = classEnd(pattern, i, lastNameEnd);
        else if (pattern.sliced(i).startsWith(u"(?"))
            end = groupOpeningEnd(pattern, i, flagsOnly);
        if (!end)
            return false;
        if (!flagsOnly)  // Flags change how what follows is read; they are nothing to repeat.
            operand = c != u'(' && c != u'|';
        i = *end;
    }
    return true;
}

}  // namespace kivo
