/*
 * Exercises the desktop object and the shared state against fake processes, registry and clock.
 * The tests install the programs or keys that a call needs, make the call, let the clock run its
 * asynchronous part and then look at the recorded commands or the returned values.
 */
#include "app/base/codecs.h"
#include "tests/fakes/core/test_context.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Root = Registry::Root;

class DesktopTest : public testing::Test, public TestContext {
protected:
    // A refused link starts no process, so the run count is compared before and after; the last
    // run alone would give back the previous link.
    QString opened(const QString& link)
    {
        processes.install("rundll32", "");
        const auto before = processes.runs("rundll32").size();
        clock.await(desktop.openUrl(link));
        const auto runs = processes.runs("rundll32");
        return runs.size() > before ? runs.last()->command.arguments.last() : "nothing";
    }
};

TEST_F(DesktopTest, OpensOnlyHttpsLinksAndPrefersTheTelegramApp)
{
    const QString bot = "https://t.messenger.test/kivo_bot?start=a%20b";
    EXPECT_EQ(opened(bot), bot);

    // From here a handler for tg links is registered, and the bot link that was just opened
    // unchanged becomes a tg one.
    registry.write({Root::classes, R"(tg\shell\open\command)"}, "", QString("telegram.exe"));
    const std::pair<QString, QString> cases[] = {
        {bot, "tg://resolve?domain=kivo_bot&start=a%20b"},
        {"https://t.messenger.test/abc", "https://t.messenger.test/abc"},
        {"https://t.messenger.test/kivo_bot/5", "https://t.messenger.test/kivo_bot/5"},
        {" https://other.test/kivo_bot ", "https://other.test/kivo_bot"},
        {"https://other.test/a\" --flag", "https://other.test/a%22%20--flag"},
        {"http://other.test/", "nothing"},
        {"file:///C:/Windows/notepad.exe", "nothing"},
        {"https:///path", "nothing"},
        {"", "nothing"},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_EQ(opened(link), expected);
}

TEST_F(DesktopTest, IdentityHidesTheMachineIdAndAFailedReadIsTriedAgain)
{
    registry.unreadable = {"MachineGuid"};
    EXPECT_THROW(desktop.deviceIdentity(), Error);

    // The failed read must not be remembered: the same object has to give the identity once the
    // value can be read.
    registry.unreadable.clear();
    system.version = OsVersion{10, 0, 21999};
    EXPECT_EQ(desktop.deviceIdentity().hwid, "c02419e68e062ca53ebf8b11429683ca");
    EXPECT_EQ(desktop.deviceIdentity().osVersion, "10 (build 21999)");
}

TEST_F(DesktopTest, ConnectionEventsNotifyOnlyWhileHiddenAndTravelOutsideTheScript)
{
    processes.install("powershell", "");
    desktop.notifyVpnEvent("shown");
    state.setWindowShown(false);
    // Inside a script PowerShell would evaluate $(down), so the text has to arrive as data: Base64
    // in an environment variable.
    desktop.notifyVpnEvent("it’s $(down)");
    clock.settle();

    // One run, not two: the first event came while the window was still shown.
    ASSERT_EQ(processes.runs("powershell").size(), 1);
    EXPECT_EQ(decodeBase64Text(processes.runs("powershell")[0]->command.environment["KIVO_TEXT"]),
              "KivoVPN\nit’s $(down)");
}

TEST_F(DesktopTest, RunningProgramsAreReadFromTheTaskListOrAreNone)
{
    EXPECT_EQ(clock.await(desktop.listRunningProcessNames()), QStringList());

    // The comma inside the quoted name must not split it, and the unquoted INFO line names no
    // program.
    processes.install("tasklist", "INFO: x\r\n\"a, b.exe\",\"4\"\r\n\"Я.exe\",\"8\"\r\n");
    EXPECT_EQ(clock.await(desktop.listRunningProcessNames()), QStringList({"a, b.exe", "Я.exe"}));
}

TEST_F(DesktopTest, StatusMessageLivesTwentySecondsFromItsLastSetting)
{
    state.setStatusMessage("first");
    clock.advance(15s);
    state.setStatusMessage("second");
    // This is 34 s after the first message but 19 s after the second: the time of the first must
    // not end its successor.
    clock.advance(19s);
    EXPECT_EQ(state.statusMessage(), "second");
    clock.advance(1s);
    EXPECT_FALSE(state.statusMessage());
}

}  // namespace
}  // namespace kivo
