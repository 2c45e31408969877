/*
 * Drives the runner's real main window with window messages and with the calls an app module can
 * make, and checks its sizes, a second instance's link and the end of a session. kFakeModule takes
 * the app's place: createView keeps the runner's callbacks in the global `app`, Call() uses them
 * to reach the window, and what the window tells the module gathers in app.calls. Send() returns
 * once its message is handled, while work that is put off or comes from another process needs
 * PumpUntil().
 */
#include "common/win32_handle.h"
#include "runner/win32/main_window.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sddl.h>

#include <functional>

namespace kivo::runner {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::StartsWith;

/// What the fake app module has been given. Its view is a plain child window.
struct FakeApp {
    HWND view = nullptr;
    // The way back into the window, usable only after createView has filled it in.
    KivoRunner runner{};
    std::vector<std::string> calls;
} app;

constexpr KivoAppModule kFakeModule{
    .createView = [](const KivoProject*, void* window, KivoRunner runner) -> void* {
        // Overwrites the whole record, so a new window starts without the calls of the test
        // before.
        app = {.runner = runner};
        return app.view = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, static_cast<HWND>(window),
                                        nullptr, nullptr, nullptr);
    },
    .handleWindowMessage = [](uint32_t, uintptr_t, intptr_t, intptr_t*) { return false; },
    .call = [](const char* method,
               KivoValue text) { app.calls.push_back(method + (": " + std::string(text.text.utf8, text.text.size))); },
    .redraw = [] {},
    .destroyView = [] {},
};

// Empties the message queue before each look at the condition and gives up after 30 s.
bool PumpUntil(const std::function<bool()>& condition)
{
    for (const auto deadline = GetTickCount64() + 30'000; GetTickCount64() < deadline;) {
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageW(&message);
        if (condition())
            return true;
        // Wakes at the latest after 10 ms, because a condition such as the end of a process may
        // come true without a message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
}

/// Nobody else may open it, so a second instance learns of it only by ERROR_ACCESS_DENIED.
win32::Handle MutexOfAnElevatedInstance()
{
    win32::LocalMemory<PSECURITY_DESCRIPTOR> nobody;
    EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;GA;;;WD)", SDDL_REVISION_1, nobody.put(),
                                                                     nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nobody.get(), FALSE};
    // The mutex exists only while a handle to it is open, so the caller must keep the result for
    // as long as the second instance runs.
    return win32::Handle(CreateMutexW(&attributes, TRUE, L"KivoVPN.SingleInstance"));
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.Create(L"KivoVPN 1.0", {10, 10}, {436, 700})); }

    // Fails the test when the runner refuses the method; the reply then stays zeroed.
    static KivoValue Call(const char* method, KivoValue argument = {})
    {
        KivoValue reply{};
        EXPECT_TRUE(app.runner.call(app.runner.context, method, argument, &reply));
        return reply;
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, void* data = nullptr) const
    {
        return SendMessageW(window.Handle(), message, wParam, reinterpret_cast<LPARAM>(data));
    }

    static Size ViewSize()
    {
        RECT rect{};
        GetClientRect(app.view, &rect);
        return {static_cast<int>(rect.right), static_cast<int>(rect.bottom)};
    }

    MainWindow window{kFakeModule, {}};
};

TEST_F(MainWindowTest, WidthSnapsDuringADragAndAtItsEnd)
{
    // The window is 436 wide with its frame, so the rest after the client width is the frame,
    // which the tests add to the client widths they want.
    const int frame = 436 - window.ClientSize().width;
    RECT proposed{100, 0, 800 + frame, 700};
    Send(WM_SIZING, WMSZ_BOTTOMLEFT, &proposed);
    // The left edge is the one being dragged, so it alone moves. The proposed client width of 700
    // becomes 824, which puts the left edge at 800 - 824 = -24.
    EXPECT_EQ(proposed.left, 800 - 824);
    EXPECT_EQ(proposed.right, 800 + frame);

    Send(WM_ENTERSIZEMOVE);
    // A client width of 890 lies between two allowed ones, and the end of the drag takes it to
    // 956.
    SetWindowPos(window.Handle(), nullptr, 0, 0, 890 + frame, 700, SWP_NOMOVE | SWP_NOZORDER);
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(window.ClientSize().width, 956);
    EXPECT_EQ(ViewSize(), window.ClientSize());
}

TEST_F(MainWindowTest, MaximumHeightIsAppliedLaterAndNotDuringADrag)
{
    Call(KIVO_METHOD_AUTO_HEIGHT);
    Call(KIVO_METHOD_SET_MAX_HEIGHT, {.kind = kKivoReal, .real = 799.5});
    // The call returns before the height changes; pumping messages applies it, with 799.5 rounded
    // up to 800.
    EXPECT_NE(ViewSize().height, 800);
    EXPECT_TRUE(PumpUntil([] { return ViewSize().height == 800; }));
    EXPECT_THAT(Call(KIVO_METHOD_CLIENT_SIZE).pair, ElementsAre(ViewSize().width, 800));

    // Between these two messages a drag is under way: the new maximum of 650 is kept back, and the
    // height stays 800 until the drag ends.
    Send(WM_ENTERSIZEMOVE);
    Send(kMaxHeightMessage, 650);
    EXPECT_EQ(ViewSize().height, 800);
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(ViewSize().height, 650);

    MINMAXINFO limits{};
    Send(WM_GETMINMAXINFO, 0, &limits);
    // The frame adds the same to both limits, so it cancels out and leaves the client heights: at
    // most 650, at least 620.
    EXPECT_EQ(limits.ptMaxTrackSize.y - limits.ptMinTrackSize.y, 650 - 620);

    KivoValue reply{};
    // Calls the runner directly because Call() expects success, and an unknown method must be
    // refused.
    EXPECT_FALSE(app.runner.call(app.runner.context, "Fit", {}, &reply));
}

TEST_F(MainWindowTest, RefitEndsInANoteToTheApp)
{
    Call(KIVO_METHOD_REFIT);
    ASSERT_TRUE(PumpUntil([] { return !app.calls.empty(); }));
    EXPECT_THAT(app.calls, ElementsAre(StartsWith("note: the ")));
}

TEST_F(MainWindowTest, SecondInstanceShowsTheWindowAndHandsOverItsLink)
{
    const win32::Handle mutex = MutexOfAnElevatedInstance();
    QProcess second;
    second.start("C:/Program Files/KivoVPN/kivovpn.exe", {"KIVO://invite/Код 1", "--restore-proxy"});
    // waitForFinished(0) only polls. A blocking wait would keep this thread from handling the
    // message by which the second instance hands over its link.
    ASSERT_TRUE(PumpUntil([&] { return second.state() == QProcess::NotRunning || second.waitForFinished(0); }));

    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_THAT(app.calls, Contains("link: KIVO://invite/Код 1"));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window.Handle()); }));
}

TEST_F(MainWindowTest, ForeignCopyDataIsRefused)
{
    std::string text(4096, 'x');
    // Three reasons to refuse: a wrong id, no bytes, and too many bytes. The wrong id matches the
    // right one in its low 32 bits, so a comparison cut to 32 bits would accept it.
    for (COPYDATASTRUCT data : {COPYDATASTRUCT{0x14B49564F, 5, text.data()}, COPYDATASTRUCT{0x4B49564F, 0, text.data()},
                                COPYDATASTRUCT{0x4B49564F, 4096, text.data()}})
        EXPECT_FALSE(Send(WM_COPYDATA, 0, &data));
    EXPECT_TRUE(app.calls.empty());
}

TEST_F(MainWindowTest, ProxyIsRestoredOnlyWhenTheLogonReallyEnds)
{
    const QDir appData(qEnvironmentVariable("APPDATA"));
    appData.mkpath("KivoVPN");
    // An empty file is enough, since restoring the proxy shows in the backup being gone.
    QFile backup(appData.filePath("KivoVPN/proxy-backup.json"));
    ASSERT_TRUE(backup.open(QFile::WriteOnly));
    backup.close();

    // FALSE means that the session goes on after all, for instance when another program refused to
    // end it, so the backup must stay.
    Send(WM_ENDSESSION, FALSE);
    EXPECT_TRUE(backup.exists());
    Send(WM_ENDSESSION, TRUE);
    EXPECT_FALSE(backup.exists());
}

}  // namespace
}  // namespace kivo::runner
