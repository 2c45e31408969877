#pragma once

#include <concepts>
#include <limits>
#include <string_view>
#include <vector>

// The steps that the service's readers share. They look at bytes only, so no locale can change what they accept.
namespace kivo::service {

inline constexpr std::string_view kDigits = "0123456789";
inline constexpr std::string_view kLowerHexDigits = "0123456789abcdef";

inline bool IsOneOf(char byte, std::string_view alphabet)
{
    return alphabet.find(byte) != std::string_view::npos;
}

inline bool ConsistsOf(std::string_view text, std::string_view alphabet)
{
    return text.find_first_not_of(alphabet) == std::string_view::npos;
}

inline bool IsLowerHex(std::string_view text, size_t length)
{
    return text.size() == length && ConsistsOf(text, kLowerHexDigits);
}

/// Removes `prefix` from the front of `text` if it is there.
inline bool Consume(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

/// Removes and returns the run of bytes of `alphabet` at the front of `text`.
inline std::string_view ConsumeRun(std::string_view& text, std::string_view alphabet)
{
    const std::string_view run = text.substr(0, text.find_first_not_of(alphabet));
    text.remove_prefix(run.size());
    return run;
}

/// The pieces between separators, empty ones included; there is always at least one.
inline std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1))
        pieces.push_back(text.substr(0, end));
    pieces.push_back(text);
    return pieces;
}

/// Removes a decimal number from the front of `text` the way `strtoul` reads one: white space and one sign may lead,
/// a minus wraps around and an overflow saturates. Without a digit the result is 0 and `text` stays as it was.
template <std::unsigned_integral Number>
Number ConsumeNumber(std::string_view& text)
{
    constexpr Number kHighest = std::numeric_limits<Number>::max();

    std::string_view rest = text;
    ConsumeRun(rest, " \t\v\f\r");
    const bool negative = !Consume(rest, "+") && Consume(rest, "-");
    const std::string_view digits = ConsumeRun(rest, kDigits);
    if (digits.empty())
        return 0;
    text = rest;

    Number value = 0;
    for (const char byte : digits) {
        const auto digit = static_cast<Number>(byte - '0');
        if (value > (kHighest - digit) / 10)
            return kHighest;
        value = value * 10 + digit;
    }
    return negative ? Number{0} - value : value;
}

}  // namespace kivo::service
