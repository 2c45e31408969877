/*
 * Turns a command line into a Launch, with the link to hand to a running instance, and tells the
 * main window by its title.
 */
#include "runner/launch.h"

#include <algorithm>

namespace kivo::runner {
namespace {

// An --autostart after the first deep link does not count, but one inside that link does, since
// the search comes before the break.
bool MentionsAutostart(const Arguments& arguments)
{
    for (const auto& argument : arguments) {
        if (argument.find("--autostart") != std::string::npos)
            return true;
        if (IsDeepLink(argument))
            break;
    }
    return false;
}

std::string ChooseLink(const Arguments& arguments)
{
    // A link above kMaxLinkSize is passed over for the next one that fits.
    const auto link = std::ranges::find_if(
        arguments, [](const std::string& argument) { return IsDeepLink(argument) && argument.size() <= kMaxLinkSize; });
    return link == arguments.end() ? "kivo://open" : *link;
}

}  // namespace

Launch ReadLaunch(const Arguments& arguments)
{
    return {
        .restoreProxy = HasOption(arguments, "--restore-proxy"),
        .waitForPreviousInstance = HasOption(arguments, "--after-update") || HasOption(arguments, "--restart"),
        .handOverLink = MentionsAutostart(arguments) ? std::nullopt : std::optional(ChooseLink(arguments)),
    };
}

bool IsMainWindowTitle(std::wstring_view title)
{
    // The space keeps out names that merely start alike.
    return title == L"KivoVPN" || title.starts_with(L"KivoVPN ");
}

}  // namespace kivo::runner
