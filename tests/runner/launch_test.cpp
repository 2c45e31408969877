/*
 * Checks how the runner reads its command line and how it knows the app's main window by its
 * title. The command-line tests run tables of arguments through ReadLaunch, one looking at the
 * option flags and the other at the link to hand over.
 */
#include "runner/launch.h"

#include <gtest/gtest.h>

namespace kivo::runner {
namespace {

// An option counts only when it is the entire argument, so "--restarted" is not "--restart". A
// link in any letter case ends the options, even one too long to be handed over.
TEST(Launch, OptionsAreWholeArgumentsBeforeTheFirstLink)
{
    const struct {
        Arguments arguments;
        bool restore;
        bool wait;
    } cases[] = {
        {{}, false, false},
        {{"--restore-proxy", "kivo://open"}, true, false},
        {{"x", "--after-update"}, false, true},
        {{"--restart"}, false, true},
        {{"--restarted", "--restore-proxy=1"}, false, false},
        {{"KIVO:x", "--restore-proxy", "--restart"}, false, false},
        {{"kivo:" + std::string(5000, 'x'), "--restore-proxy"}, false, false},
    };
    for (const auto& [arguments, restore, wait] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_EQ(ReadLaunch(arguments).restoreProxy, restore);
        EXPECT_EQ(ReadLaunch(arguments).waitForPreviousInstance, wait);
    }
}

// With no link given, the plain open link is handed over. The autostart mark suppresses that even
// inside a longer argument, but not when it comes after a link.
TEST(Launch, HandsOverTheFirstLinkThatFitsUnlessStartedWithWindows)
{
    // The prefix has 5 characters, so this link has 4095, the most that fits; one more and the
    // next link is taken instead.
    const std::string longest = "kivo:" + std::string(4090, 'x');
    const std::pair<Arguments, std::optional<std::string>> cases[] = {
        {{}, "kivo://open"},
        {{"kiv", "KIVO://invite/Ab", "kivo://pair/1"}, "KIVO://invite/Ab"},
        {{longest}, longest},
        {{longest + "x", "kivo://pair/1"}, "kivo://pair/1"},
        {{"--autostart", "kivo://pair/1"}, std::nullopt},
        {{"/x--autostart"}, std::nullopt},
        {{"kivo://pair/1", "--autostart"}, "kivo://pair/1"},
    };
    for (const auto& [arguments, link] : cases)
        EXPECT_EQ(ReadLaunch(arguments).handOverLink, link);
}

TEST(Launch, RecognisesTheWindowOfAnyVersion)
{
    // The name may stand alone or be followed by a space and a version; a hyphen makes it another
    // window.
    EXPECT_TRUE(IsMainWindowTitle(L"KivoVPN"));
    EXPECT_TRUE(IsMainWindowTitle(L"KivoVPN 0.3.1"));
    EXPECT_FALSE(IsMainWindowTitle(L"KivoVPN-Setup"));
}

}  // namespace
}  // namespace kivo::runner
