/*
 * Walks a JSON text once, by recursive descent, and refuses it at the first syntax error,
 * forbidden key or unacceptable value. The cursor holds the unread rest of the text and the reason
 * for a refusal; a step that returns false unwinds the whole walk. Each key is lower-cased and
 * handed down to the step that reads its value, so the rules for keys and values hold at every
 * depth.
 */
#include "service/portable/config_screening.h"

#include "service/portable/scanning.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kivo::service {
namespace {

constexpr int kMaxDepth = 64;

// Entries must be lower case, since they are compared with lower-cased keys.
constexpr std::string_view kForbiddenKeys[] = {
    "api",        "env",        "geodata",        "masterkeylog", "certificatefile",
    "keyfile",    "masquerade", "xdrivesettings", "remotefolder", "script",
    "dssettings", "dnslog",     "webhook",        "fallbacks",    "reverse",
};

bool NamesNoLogFile(std::string_view value)
{
    return value.empty() || value == "none";
}

/// Anything else in "listen" would be the path of a socket file.
bool LooksLikeAddress(std::string_view value)
{
    return !value.empty() && ConsistsOf(value, "0123456789abcdefABCDEF.:[]");
}

/// Members whose value must be a string that passes a test.
constexpr std::pair<std::string_view, bool (*)(std::string_view)> kValueRules[] = {
    {"access", NamesNoLogFile},
    {"error", NamesNoLogFile},
    {"listen", LooksLikeAddress},
};

/// The core decodes escapes in a key and folds its case by Unicode's rules, so only plain ASCII can be compared.
bool IsPlainKey(std::string_view key)
{
    return std::ranges::none_of(key, [](unsigned char byte) { return byte == '\\' || byte >= 0x80; });
}

// Folds only A to Z, whatever the locale, which is enough because IsPlainKey has already turned
// other letters away.
std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& byte : lower) {
        if (byte >= 'A' && byte <= 'Z')
            byte += 'a' - 'A';
    }
    return lower;
}

/// Each step consumes one production of the JSON grammar and returns whether screening may go on.
class ScreenCursor {
public:
    explicit ScreenCursor(std::string_view text) : rest_(text) {}

    std::string ScreenDocument()
    {
        SkipConfigSpaces();
        const bool passed = rest_.starts_with('{') && ScreenConfigValue({}, 0);
        SkipConfigSpaces();
        // Trailing text such as the x in `{} x` is refused here. The error text is never empty, so
        // a failure cannot look like a pass.
        return passed && rest_.empty() ? std::string() : error_;
    }

private:
    // `member` is the lower-cased key that the value belongs to. It is empty for the document
    // itself and for array elements, which therefore match no value rule.
    bool ScreenConfigValue(std::string_view member, int depth)
    {
        // The outermost object is at depth 0 and its values at depth 1. A value at depth 64 is
        // still read and one at 65 is refused, which bounds the stack.
        if (depth > kMaxDepth)
            return Refuse("config is nested too deeply");
        SkipConfigSpaces();

        for (const auto& [name, allows] : kValueRules) {
            if (member == name) {
                const auto content = ScreenConfigString();
                // The test sees raw bytes. No accepted value contains a backslash, so one written
                // with escapes is refused, as is anything but a string.
                return (content && allows(*content)) || RefuseSetting(member);
            }
        }

        if (Consume(rest_, "{"))
            return ScreenConfigObject(depth + 1);
        if (Consume(rest_, "["))
            return ScreenConfigArray(depth + 1);
        if (rest_.starts_with('"'))
            return ScreenConfigString().has_value();
        // For `truex` this succeeds and leaves the x, which then fails where the caller expects a
        // comma or a closing bracket.
        return Consume(rest_, "true") || Consume(rest_, "false") || Consume(rest_, "null") || ScreenConfigNumber();
    }

    bool ScreenConfigObject(int depth)
    {
        // The empty object is handled apart because the loop demands a member each time; that is
        // also why `{"a":1,}` fails.
        if (ConsumeToken("}"))
            return true;
        do {
            if (!ScreenMember(depth))
                return false;
        } while (ConsumeToken(","));
        return ConsumeToken("}");
    }

    bool ScreenMember(int depth)
    {
        SkipConfigSpaces();
        const auto key = ScreenConfigString();
        if (!key)
            return false;
        if (!IsPlainKey(*key))
            return Refuse("config contains a key with escapes or non-Latin letters");

        // A listed key is refused before its value is looked at, so even null does not make it
        // acceptable.
        const std::string name = LowerCase(*key);
        if (std::ranges::find(kForbiddenKeys, name) != std::end(kForbiddenKeys))
            return RefuseSetting(name);
        return ConsumeToken(":") && ScreenConfigValue(name, depth);
    }

    bool ScreenConfigArray(int depth)
    {
        if (ConsumeToken("]"))
            return true;
        do {
            // A value must follow each comma, so `[1,]` fails here.
            if (!ScreenConfigValue({}, depth))
                return false;
        } while (ConsumeToken(","));
        return ConsumeToken("]");
    }

    /// Gives the raw bytes between the quotes.
    std::optional<std::string_view> ScreenConfigString()
    {
        if (!Consume(rest_, "\""))
            return std::nullopt;

        const std::string_view start = rest_;
        while (!rest_.empty()) {
            const unsigned char byte = rest_.front();
            rest_.remove_prefix(1);
            // The closing quote has been consumed but is not content. With 10 bytes left at the
            // start and 7 now, the string has 10 - 7 - 1 = 2 bytes.
            if (byte == '"')
                return start.substr(0, start.size() - rest_.size() - 1);
            // JSON forbids raw control characters in strings. ScreenEscape consumes what follows
            // the backslash, so an escaped quote does not end the string.
            if (byte < 0x20 || (byte == '\\' && !ScreenEscape()))
                break;
        }
        return std::nullopt;
    }

    bool ScreenEscape()
    {
        if (!Consume(rest_, "u"))
            return ConsumeOneOf("\"\\/bfnrt");
        for (int digit = 0; digit < 4; ++digit) {
            if (!ConsumeOneOf("0123456789abcdefABCDEF"))
                return false;
        }
        return true;
    }

    bool ScreenConfigNumber()
    {
        Consume(rest_, "-");
        // A leading zero stands alone: `012` ends after the 0, and the caller then fails on the
        // `12`.
        if (!Consume(rest_, "0") && !ConsumeDigits())
            return false;
        if (Consume(rest_, ".") && !ConsumeDigits())
            return false;
        // Without an exponent the number is complete; with one, digits are required, so `1e+`
        // fails.
        if (!ConsumeOneOf("eE"))
            return true;
        ConsumeOneOf("+-");
        return ConsumeDigits();
    }

    void SkipConfigSpaces() { ConsumeRun(rest_, " \t\n\r"); }

    bool ConsumeDigits() { return !ConsumeRun(rest_, kDigits).empty(); }

    // Whitespace is consumed even when the token is absent, which does no harm because these calls
    // stand where JSON allows it.
    bool ConsumeToken(std::string_view token)
    {
        SkipConfigSpaces();
        return Consume(rest_, token);
    }

    bool ConsumeOneOf(std::string_view alphabet)
    {
        if (rest_.empty() || !IsOneOf(rest_.front(), alphabet))
            return false;
        rest_.remove_prefix(1);
        return true;
    }

    bool Refuse(std::string reason)
    {
        error_ = std::move(reason);
        return false;
    }

    bool RefuseSetting(std::string_view name)
    {
        return Refuse("config contains a forbidden setting: " + std::string(name));
    }

    // A view into the caller's text, which must stay alive for the whole walk.
    std::string_view rest_;
    std::string error_ = "config is not valid JSON";  // Stands unless a step names a better reason.
};

}  // namespace

std::string ScreenCoreConfig(std::string_view text)
{
    return ScreenCursor(text).ScreenDocument();
}

}  // namespace kivo::service
