#include "runner/proxy_backup.h"

#include <algorithm>

namespace kivo::runner {
namespace {

// Each of these consumes what it reads from the front of `text`.

std::optional<char16_t> Take(std::u16string_view& text)
{
    if (text.empty())
        return std::nullopt;
    const char16_t first = text.front();
    text.remove_prefix(1);
    return first;
}

bool TakeAfterSpace(std::u16string_view& text, char16_t expected)
{
    text.remove_prefix(std::min(text.find_first_not_of(u" \t\r\n"), text.size()));
    return Take(text) == expected;
}

std::optional<char16_t> TakeCodeUnit(std::u16string_view& text)
{
    constexpr std::u16string_view kDigits = u"0123456789abcdef0123456789ABCDEF";
    char16_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        const auto digit = kDigits.find(Take(text).value_or(u' '));
        if (digit == std::u16string_view::npos)
            return std::nullopt;
        unit = static_cast<char16_t>(unit << 4 | digit % 16);
    }
    return unit;
}

std::optional<char16_t> TakeEscape(std::u16string_view& text)
{
    constexpr std::u16string_view kLetters = u"bfnrt";
    constexpr std::u16string_view kControls = u"\b\f\n\r\t";
    const auto letter = Take(text);
    if (letter == u'u')
        return TakeCodeUnit(text);
    const auto index = kLetters.find(letter.value_or(u' '));
    return index == std::u16string_view::npos ? letter : kControls[index];
}

std::optional<std::u16string> TakeRestOfString(std::u16string_view& text)
{
    std::u16string value;
    for (auto next = Take(text); next != u'"'; next = Take(text)) {
        if (next == u'\\')
            next = TakeEscape(text);
        if (!next)
            return std::nullopt;
        value += *next;
    }
    return value;
}

}  // namespace

ProxyBackup ParseProxyBackup(std::u16string_view json)
{
    return {
        .enable = FindJsonStringValue(json, u"ProxyEnable") == u"0x1",
        .server = FindJsonStringValue(json, u"ProxyServer"),
        .override = FindJsonStringValue(json, u"ProxyOverride"),
    };
}

std::optional<std::u16string> FindJsonStringValue(std::u16string_view json, std::u16string_view key)
{
    const auto quotedKey = u'"' + std::u16string(key) + u'"';
    const auto start = json.find(quotedKey);
    if (start == std::u16string_view::npos)
        return std::nullopt;

    json.remove_prefix(start + quotedKey.size());
    if (!TakeAfterSpace(json, u':') || !TakeAfterSpace(json, u'"'))
        return std::nullopt;
    return TakeRestOfString(json);
}

}  // namespace kivo::runner
