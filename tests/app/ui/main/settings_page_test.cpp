/*
 * Drives the settings screen through simulated clicks, typing and keys, then checks both the text
 * on screen and what lies behind it: settings, fake service, registry and log. A test fills
 * `stored` and the fakes before it opens the screen with openSettings or startSubscribed, and
 * moves time on with ui.advance. The sharing card tests feed canned netstat output, from which the
 * rows for connected devices come.
 */
#include "app/core/autostart.h"
#include "app/ui/kit/choices.h"
#include "app/ui/kit/scroll_area.h"
#include "app/ui/main/lan/lan_rows.h"
#include "tests/fakes/ui/main/test_settings.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class SettingsScreen : public testing::Test, public TestSettings {
protected:
    // The row must exist and hold a Switch, since both results are dereferenced without a check.
    bool switchIsOn(const QString& row) { return ui.find(row)->findChild<ui::Switch*>()->value(); }
};

TEST_F(SettingsScreen, KillSwitchReachesTheTunnelAndFollowsTheStoredMode)
{
    stored.vpnOn = true;
    openSettings();

    ui.click("Kill switch");
    EXPECT_TRUE(service.killSwitchOn);

    ui.click("Прокси");
    EXPECT_TRUE(ui.shows("Режим сменится при следующем подключении") && ui.shows("Только в режиме «Весь трафик»"));
    // In proxy mode this click must change nothing: the setting turned on by the first click stays
    // on and the core keeps running.
    ui.click("Kill switch");
    EXPECT_TRUE(app.settings.killSwitch && coreRuns());
}

TEST_F(SettingsScreen, AutostartShowsWhatTheRegistryHolds)
{
    system.program = FakePlatform::root.filePath("Программы O’Neil/kivovpn.exe");
    openSettings();
    ui.click("autostart");
    EXPECT_TRUE(readAutostart(platform) && switchIsOn("autostart"));

    // The entry can't be removed now, so the switch has to go on showing that autostart is on.
    registry.unwritable = {"KivoVPN"};
    ui.click("autostart");
    EXPECT_TRUE(switchIsOn("autostart") && ui.shows("Не удалось выключить автозапуск"));
}

TEST_F(SettingsScreen, LanguageRelabelsEverythingAndResetBringsItBack)
{
    setAutostart(platform, true);
    openSettings();
    ui.click("settings language");
    ui.click("menu lang en");
    // Keeps the texts with a lowercase Cyrillic letter and expects none. The range а-я does not
    // include ё, so it is listed separately.
    EXPECT_EQ(ui.texts().filter(QRegularExpression("[а-яё]")), QStringList());

    ui.click("reset settings");
    ui.click("reset forget account");
    ui.key(Qt::Key_Escape);
    EXPECT_TRUE(app.settings.signedIn() && app.settings.language);

    ui.advance(1s);
    ui.click("reset settings");
    // The choice to forget the account was made before Escape and must not carry over, so this
    // reset keeps the account.
    ui.click("reset confirm");
    ui.advance(1s);
    EXPECT_TRUE(app.settings.signedIn() && ui.shows("Настройки сброшены"));
    EXPECT_FALSE(switchIsOn("autostart"));
}

TEST_F(SettingsScreen, SharedPortIsCheckedAndReachesTheCore)
{
    stored.vpnOn = true;
    openSettings();
    EXPECT_FALSE(ui.has("lan port"));
    ui.click("Раздавать VPN в локальной сети");
    ui.advance(5s);
    ui.click("lan port");

    ui.type("80");
    ui.key(Qt::Key_Return);
    EXPECT_TRUE(ui.shows("Порт — число от 1024 до 65535"));
    // The refused "80" stays in the field and the letter is dropped, so typing "x81" gives 8081,
    // which is in range.
    ui.type("x81");
    ui.key(Qt::Key_Return);
    ui.advance(5s);
    EXPECT_EQ(app.lanSharing.appliedLanPort(), 8081);
}

TEST_F(SettingsScreen, SharingCardCopiesBlocksAndNoticesNewDevices)
{
    stored.vpnOn = stored.lanShare = true;
    startSubscribed();
    ui.advance(1s);

    ui.click("Скопировать");
    EXPECT_EQ(QApplication::clipboard()->text(), "192.168.1.10:7890");
    EXPECT_TRUE(ui.has("Скопировано"));

    processes.install("netstat", "  TCP  192.168.1.10:7890  192.168.1.21:5000  ESTABLISHED\r\n");
    // Long enough both for the next reading of netstat and for the "copied" label to go.
    ui.advance(10s);
    EXPECT_FALSE(ui.has("Скопировано"));
    ui.click("lan block 192.168.1.21");
    ui.advance(11s);
    EXPECT_TRUE(ui.has("lan allow 192.168.1.21") && !ui.has("lan peer 192.168.1.21"));

    clock.await(app.connection.disconnect());
    ui.settle();
    EXPECT_FALSE(ui.has("lan share card"));
}

TEST_F(SettingsScreen, SharingCardMakesRowsForTheBlockedDevicesInViewAndKeepsThemWhenOneMoreIsBlocked)
{
    for (int index = 0; index < 300; ++index)
        stored.lanBlocked.append(QString("10.0.%1.%2").arg(index / 250).arg(index % 250 + 1));
    stored.vpnOn = stored.lanShare = true;
    processes.install("netstat", "  TCP  192.168.1.10:7890  192.168.1.21:5000  ESTABLISHED\r\n");
    startSubscribed();
    ui.advance(1s);
    const auto rowsMade = [this] {
        const auto widgets = ui.window().findChildren<QWidget*>();
        return std::ranges::count_if(widgets, [this](const QWidget* widget) {
            return dynamic_cast<const ui::LanDeviceRow*>(widget) && widget->isVisibleTo(&ui.window());
        });
    };
    QWidget* first = ui.find("lan blocked 10.0.0.1");
    EXPECT_LT(rowsMade(), 60);

    ui.click("lan block 192.168.1.21");
    ui.advance(11s);
    // Compares pointers: the row must be the same widget, not a new one with the same name.
    EXPECT_EQ(ui.find("lan blocked 10.0.0.1"), first);
    // The newly blocked device goes to the end of the list, out of view, so it has no row until
    // the scroll below.
    EXPECT_FALSE(ui.has("lan peer 192.168.1.21") || ui.has("lan allow 192.168.1.21"));
    auto* area = ui::ScrollArea::around(first);
    area->scrollTo(area->maxOffset());
    ui.settle();
    EXPECT_TRUE(ui.has("lan allow 192.168.1.21"));
    EXPECT_LT(rowsMade(), 60);
}

TEST_F(SettingsScreen, SharingCardGoesOnReadingAfterAFaultOfOurs)
{
    stored.vpnOn = stored.lanShare = true;
    startSubscribed();
    ui.advance(1s);
    network.adaptersBroken = true;
    ui.advance(10s);
    EXPECT_TRUE(log.contains("lan: status failed: no adapters"));

    // The card isn't reopened here, so the device can only appear if the reading went on after the
    // failure.
    network.adaptersBroken = false;
    processes.install("netstat", "  TCP  192.168.1.10:7890  192.168.1.21:5000  ESTABLISHED\r\n");
    ui.advance(10s);
    EXPECT_TRUE(ui.has("lan peer 192.168.1.21"));
}

}  // namespace
}  // namespace kivo
