/*
 * Runs the main window's shell against a fake native window, view channel, tray and service. The
 * tests cover where the window is placed, which sizes are saved, the title bar, the tray menu and
 * quitting. Values in `stored` are set before start, startSubscribed or startSignedIn, and changes
 * to the native window are followed by the signal that reports them. Tray tests find items by
 * position in the flattened menu, so they depend on its order: status, connect, automatic choices,
 * servers, open, exit.
 */
#include "app/ui/kit/display.h"
#include "tests/fakes/ui/main/test_window.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class Shell : public testing::Test, public TestWindow {
protected:
    /// The tray menu's items as it opens, those of the submenu in their place.
    QList<TrayItem> trayItems() const
    {
        QList<TrayItem> items;
        for (const TrayItem& item : tray.menu())
            items += item.submenu.empty() ? QList{item} : QList(item.submenu.begin(), item.submenu.end());
        // Only null labels are dropped, and an empty one would stay. The tests index into this
        // list, so a leftover item would shift their positions.
        items.removeIf([](const TrayItem& item) { return item.label.isNull(); });
        return items;
    }

    QString trayText() const
    {
        QStringList texts;
        for (const TrayItem& item : trayItems())
            texts << item.label;
        return texts.join('|');
    }

    void resizeWindow(QSize size)
    {
        // The new size is in place before the signal, which carries no size itself. The advance
        // then lets delayed work finish before the caller checks.
        native.setSize(size);
        emit native.resized();
        ui.advance(500ms);
    }
};

TEST(Placement, RestoresWhatStillFitsADisplay)
{
    // The pairs sit on either side of a limit. A stored width of 637 becomes 436 while 638 is
    // kept, and y = -8 is kept while -9 sends the window to (10, 10). At x = -819 a 900-wide
    // window still has 81 pixels right of zero and stays. A stored height of 0 means that the
    // height follows the content, here 700, and is the one case that calls autoHeight.
    const struct {
        QSizeF size;
        QPointF position;
        QRect expected;
        bool autoHeight;
    } cases[] = {
        {{637, 800}, {100, -8}, {100, -8, 436, 800}, false}, {{638, 0}, {100, -9}, {10, 10, 638, 700}, true},
        {{900, 500}, {1840, 50}, {10, 10, 900, 500}, false}, {{900, 500}, {-819, 999}, {-819, 999, 900, 500}, false},
        {{900, 500}, {1e300, 0}, {10, 10, 900, 500}, false},
    };
    for (const auto& [size, position, expected, autoHeight] : cases) {
        // Each case needs its own window, because the stored size and position have to be set
        // before start.
        TestWindow run;
        run.stored.windowSize = size;
        run.stored.windowPosition = position;
        run.start();
        EXPECT_EQ(run.native.geometry, expected);
        EXPECT_EQ(run.channel.calls.contains("autoHeight"), autoHeight);
        EXPECT_TRUE(run.native.visible);
    }
}

TEST(Placement, AutostartStaysHiddenUntilALinkArrives)
{
    TestWindow run(true);
    run.startSubscribed();
    // The native window, the app state and the display each hold their own idea of visibility, and
    // all three must say hidden.
    EXPECT_FALSE(run.native.visible || run.app.state.windowShown() || ui::display().windowVisible());

    emit run.channel.link("kivo://open");
    run.ui.settle();
    EXPECT_TRUE(run.native.visible && run.app.state.windowShown() && run.ui.has("tab home"));
}

TEST_F(Shell, SavesTheUsersSizeButNotOneThatFollowsTheContent)
{
    start();
    shell.reportContentHeight(700);

    // The content is 700 high. A height of 697 is 3 away and is saved as the user's own, while 698
    // is 2 away and counts as following the content, so 0 is saved.
    resizeWindow({436, 697});
    EXPECT_EQ(app.settings.windowSize, QSizeF(436, 697));
    resizeWindow({436, 698});
    EXPECT_EQ(app.settings.windowSize, QSizeF(436, 0));

    // Neither the 299-wide size nor the maximised one may replace the saved size, so 436 by 0 is
    // still there at the end.
    resizeWindow({299, 500});
    ui.click("Развернуть");
    resizeWindow({1920, 1040});
    EXPECT_EQ(app.settings.windowSize, QSizeF(436, 0));
    EXPECT_TRUE(ui.has("Свернуть в окно") && !ui.has("top edge"));
}

TEST_F(Shell, PictureThatMissesTheWindowIsRedrawn)
{
    // One pixel of difference between the view and the client area is tolerated. Two pixels, set
    // further down, lead to a refit.
    view.resize(channel.client - QSize(1, 0));
    start();
    ui.advance(3s);
    EXPECT_FALSE(channel.calls.contains("refit"));

    view.resize(channel.client - QSize(2, 0));
    resizeWindow({436, 700});
    EXPECT_TRUE(channel.calls.contains("refit"));
}

TEST_F(Shell, TitleBarDragsChecksForUpdatesAndClosesToTheTray)
{
    start();
    // Dragging the logo moves the window and must not also count as a click, which would start an
    // update check.
    ui.drag(ui.pointOf("logo"), ui.pointOf("logo") + QPoint(30, 0));
    ui.drag(ui.pointOf("top edge"), ui.pointOf("top edge") + QPoint(0, 30));
    EXPECT_EQ(native.drags, 1);
    EXPECT_EQ(native.topResizes, 1);
    EXPECT_FALSE(log.contains("update: "));

    ui.click("logo");
    ui.advance(1min);
    EXPECT_TRUE(log.contains("update: "));

    ui.click("Закрыть");
    EXPECT_FALSE(native.visible || app.state.windowShown());
}

TEST_F(Shell, MotionIsReducedByTheBatterySaverOrTheSystem)
{
    app.state.setBatterySaver(true);
    EXPECT_TRUE(ui::reducedMotion());
    app.state.setBatterySaver(false);
    EXPECT_FALSE(ui::reducedMotion());
    // The signal has no arguments, so the flag must be set before it is emitted.
    native.animationsOff = true;
    emit native.systemSettingsChanged();
    EXPECT_TRUE(ui::reducedMotion());
}

TEST_F(Shell, TrayPicksAServerConnectsAndFollowsNamesAndLanguage)
{
    host.links = {host.links[0]};
    host.addServer("🇩🇪 <b>A&B</b>");
    startSubscribed();
    EXPECT_EQ(trayText(), "Отключено|Подключить|●  Авто-выбор|Amsterdam|<b>A&B</b>|Открыть KivoVPN|Выход");

    // Position 4 is the second server, after status, connect, automatic choice and Amsterdam.
    trayItems()[4].action();
    ASSERT_TRUE(reaches(VpnStatus::connected));
    host.links[0].replace("Amsterdam", "Rotterdam");
    // The rename arrives with a refresh made after the server was chosen, so this also shows that
    // the choice outlives a refresh. The markup in the other name stays literal text, and its flag
    // is left out.
    clock.await(app.servers.subscription.refreshSubscription({.force = true}));
    app.settings.setLanguage(i18n::Language::en);

    EXPECT_EQ(trayText(), "Connected|Disconnect|Automatic|Rotterdam|●  <b>A&B</b>|Open KivoVPN|Exit");
    EXPECT_EQ(tray.tooltip, "KivoVPN — Connected");
}

TEST_F(Shell, TrayListsTheFirstHundredServersAndTheChosenOne)
{
    // Three servers are there already, so these 147 make 150 and "Server 100" is the hundredth.
    for (int n = 4; n <= 150; ++n)
        host.addServer(QString("🇩🇪 Server %1").arg(n));
    startSubscribed();
    // Skips the three items before the servers and leaves out the two after them, five in all.
    const auto serverItems = [this] { return trayItems().mid(3, trayItems().size() - 5); };
    ASSERT_EQ(serverItems().size(), 100);
    EXPECT_EQ(serverItems().last().label, "Server 100");

    const auto server = [this](int n) { return app.servers.catalog.find(FakeSubscriptionHost::address(n) + ":443"); };
    app.servers.choice.selectServer(server(130));
    // Server 130 lies beyond the first hundred and is added as item 101. Server 7 is among them,
    // so it is marked in its own place, index 6, and the list is back to 100.
    EXPECT_EQ(serverItems().size(), 101);
    EXPECT_EQ(serverItems().last().label, "●  Server 130");
    app.servers.choice.selectServer(server(7));
    EXPECT_EQ(serverItems().size(), 100);
    EXPECT_EQ(serverItems()[6].label, "●  Server 7");
}

TEST_F(Shell, TrayListsTheFirstHundredAutoGroupsAndTheChosenOne)
{
    startSubscribed();
    TemplateSet templates;
    for (int n = 1; n <= 150; ++n)
        templates.autoGroups.append({.name = QString("Group %1").arg(n)});
    app.servers.catalog.setTemplates(templates);
    // Of the items taken off, four are status, connect, open and exit, and three are the servers.
    // The start at 2 skips status and connect.
    const auto groupItems = [this] { return trayItems().mid(2, trayItems().size() - 4 - 3); };
    ASSERT_EQ(groupItems().size(), 100);
    // The first group appears as the general automatic choice, not as "Group 1". With groups 2 to
    // 100 after it, that makes 100 items.
    EXPECT_EQ(groupItems().first().label, "●  Авто-выбор");
    EXPECT_EQ(groupItems().last().label, "Group 100");

    app.servers.choice.chooseAutoGroup(templates.autoGroups[129]);
    EXPECT_EQ(groupItems().size(), 101);
    EXPECT_EQ(groupItems().last().label, "●  Group 130");
    groupItems()[1].action();
    EXPECT_EQ(app.servers.choice.currentAutoGroup().name, "Group 2");
    EXPECT_EQ(groupItems().size(), 100);
    EXPECT_EQ(groupItems()[1].label, "●  Group 2");
}

TEST_F(Shell, QuitWaitsForADisconnectThatIsAlreadyRunning)
{
    stored.vpnOn = stored.killSwitch = true;
    startSubscribed();
    const QSignalSpy ended(&shell, &ui::ShellController::ended);
    // Holds the stop back for two seconds, so that the disconnect is still running when exit is
    // chosen.
    service.postpone("STOP", 2s);

    spawn(app.connection.disconnect());
    // Exit is chosen twice, yet `ended` may be emitted only once. The ten seconds after the first
    // signal leave time for a second one to show up.
    trayItems().last().action();
    trayItems().last().action();
    clock.advanceUntil([&] { return !ended.isEmpty(); });

    EXPECT_FALSE(coreRuns() || service.killSwitchOn);
    clock.advance(10s);
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(tray.tooltip, "");
    EXPECT_TRUE(app.settings.vpnOn);
}

TEST_F(Shell, TrayKeepsItsStatusWhileTheAppQuits)
{
    stored.vpnOn = true;
    startSubscribed();
    ASSERT_TRUE(reaches(VpnStatus::connected));
    service.postpone("STOP", 2s);

    trayItems().last().action();
    clock.advance(1s);
    ASSERT_EQ(app.connection.status(), VpnStatus::disconnecting);
    EXPECT_EQ(tray.tooltip, "KivoVPN — Подключено");
    EXPECT_TRUE(trayText().startsWith("Подключено|Отключить|"));
    // The item still reads as "disconnect" but has no action, so it can't be used during the quit.
    EXPECT_FALSE(trayItems()[1].action);
}

TEST_F(Shell, NewDeviceBannerCountsAnAccountHeldAtTheDeviceLimit)
{
    SettingsValues signedIn;
    // Fills a separate set of values and leaves the app itself signed out, so the first check sees
    // new devices without an account.
    cabinet.signIn(signedIn);
    startSubscribed();
    app.settings.set(&Settings::devicesNew, true);
    ui.advance(1s);
    EXPECT_FALSE(ui.has("new device banner"));

    // This answer leaves the account pending instead of signed in, and the banner must appear for
    // a pending account too.
    host.status = 403;
    host.headers["x-hwid-max-devices-reached"] = "true";
    clock.await(app.account.applyAccountSession(*signedIn.account));
    app.settings.set(&Settings::devicesNew, true);  // As the held account's device list would.
    ui.advance(1s);
    ASSERT_TRUE(app.account.pendingAccount() && !app.settings.signedIn());
    EXPECT_TRUE(ui.has("new device banner"));
}

TEST_F(Shell, TabsSwitchPagesEscapeGoesHomeAndSignOutLeavesTheFrame)
{
    startSignedIn();
    const auto selected = [&](const char* tab) { return ui.find<QAbstractButton>(tab)->isChecked(); };

    ui.click("tab settings");
    ui.advance(1s);
    EXPECT_TRUE(selected("tab settings"));
    ui.key(Qt::Key_Escape);
    EXPECT_TRUE(selected("tab home"));

    app.settings.set(&Settings::devicesNew, true);
    ui.advance(1s);
    ui.click("new device dismiss");
    EXPECT_FALSE(app.settings.devicesNew);

    clock.await(app.account.signOut());
    ui.settle();
    EXPECT_FALSE(ui.has("tab home"));
}

}  // namespace
}  // namespace kivo
