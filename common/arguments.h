#pragma once

// How the runner and the app read the command line.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

using Arguments = std::vector<std::string>;  // UTF-8, without the program.

inline bool IsDeepLink(std::string_view argument)
{
    constexpr std::string_view kScheme = "kivo:";
    const auto lowerCase = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(argument.substr(0, kScheme.size()), kScheme, {}, lowerCase);
}

/// A web page chooses the text of a link and can make Windows split it into several arguments, so nothing that
/// follows a link is an option.
inline bool HasOption(const Arguments& arguments, std::string_view option)
{
    const auto link = std::ranges::find_if(arguments, IsDeepLink);
    return std::find(arguments.begin(), link, option) != link;
}

}  // namespace kivo
