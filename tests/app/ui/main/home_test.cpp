/*
 * Tests the home page inside a whole window whose servers, account service and processes are
 * fakes. A test fills `stored`, `host` and `cabinet` first, since open() starts the app from them;
 * later changes to `host` reach the page through refreshSubscription(). Widgets are found by name
 * and judged by their text, place or pixels, and the app's settings show whether an action was
 * kept.
 */
#include "app/base/codecs.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/home/home_page.h"
#include "app/ui/main/home/notice_list.h"
#include "app/ui/shared/renew_level.h"
#include "tests/fakes/ui/kit/paint_counter.h"
#include "tests/fakes/ui/main/test_window.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class Home : public testing::Test, public TestWindow {
protected:
    // Proxy mode connects without the administrator rights that the tun test below has to ask for.
    Home() { stored.mode = VpnMode::proxy; }

    void open()
    {
        startSubscribed();
        ui.resize(UiDriver::kNarrow);
        ui.advance(1s);
    }

    void connectByButton()
    {
        ui.click("connect button");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(reaches(VpnStatus::connected));
        ui.advance(500ms);
    }

    void refreshSubscription()
    {
        clock.await(app.servers.subscription.refreshSubscription({.force = true}));
        ui.settle();
    }

    void choose(const QString& block, const QString& entry)
    {
        ui.rightClick(block);
        ui.click("menu " + entry);
        ui.advance(200ms);
    }

    // The texts inside the widget, joined by bars: a card with three labels gives "a|b|c", a
    // single label just its text.
    QString textOf(const QString& name) { return ui.texts(ui.find(name)).join('|'); }
    bool liesIn(const QString& pane, const QString& name) { return ui.find(pane)->isAncestorOf(ui.find(name)); }
    ServerEntry server(int index) const { return app.servers.catalog.servers()[index]; }
};

TEST_F(Home, CardConnectsCountsTheTimeAndDisconnects)
{
    const ServerEntry marked = host.addServer("🇩🇪 <b>A&B</b>");
    stored.selectedId = marked.serverKey();
    open();
    EXPECT_EQ(textOf("connection card"), "<b>A&B</b>|VPN выключен|Подключить VPN");

    connectByButton();
    EXPECT_TRUE(ui.find<QAbstractButton>("connect button")->isChecked());
    // connectByButton() has already let 500 ms pass, so 61.5 s show as 00:01:01.
    ui.advance(61s);
    EXPECT_EQ(textOf("connection status"), "00:01:01");
    i18n::setUiLanguage(i18n::Language::en);
    ui.settle();
    EXPECT_EQ(textOf("download speed"), "0.0 Mbps");
    // The language is shared by the whole program, so the switch is undone; otherwise the Russian
    // texts expected later would not match.
    i18n::setUiLanguage(i18n::Language::ru);

    // With its server silent the reconnection can't succeed, which keeps the card in that state. A
    // click on the server's name then has to give up and disconnect.
    silentServers.insert(marked.address);
    app.connection.reconnect();
    ui.settle();
    EXPECT_EQ(textOf("connection status"), "Переподключение");
    ui.click("connection server");
    EXPECT_TRUE(reaches(VpnStatus::disconnected));
    EXPECT_FALSE(app.settings.vpnOn);
}

TEST_F(Home, SpeedFigureChangesOnceASecondButDropsToZeroAtOnce)
{
    open();
    connectByButton();
    QStringList figures;
    for (int tick = 1; tick <= 8; ++tick) {
        carry(0, tick * 500'000);
        ui.advance(250ms);
        figures << textOf("download speed");
    }
    // Eight readings, 250 ms apart, span two seconds and may hold just two different figures.
    figures.removeDuplicates();
    EXPECT_EQ(figures.size(), 2) << figures.join(' ').toStdString();

    ASSERT_TRUE(clock.advanceUntil([&] { return app.speed.downloadSpeed() == 0; }));
    ui.settle();
    EXPECT_EQ(textOf("download speed"), "0,0 Мбит/с");
}

TEST_F(Home, PaintsNothingWhileDisconnectedOnceTheGraphIsLevel)
{
    stored.showGraph = true;
    stored.graphMinutes = 1;
    open();
    // 70 s exceed the graph's one minute, so whatever it showed of the start has moved out of it.
    // The counter is made afterwards and sees only later paints; the connection at the end proves
    // that it counts.
    ui.advance(70s);
    PaintCounter counter;
    for (int second = 0; second < 10; ++second)
        ui.advance(1s);
    EXPECT_EQ(counter.paints, 0);
    connectByButton();
    EXPECT_GT(counter.paints, 0);
}

TEST_F(Home, TellsOfAFallbackServerAndOfAFailure)
{
    open();
    app.servers.choice.selectServer(server(0));
    // The fallback is written by address keys, from the first server to the third. With the first
    // silent the connection has to land on the third, and once that is silent too the notice of
    // the change must go.
    app.settings.serverFallbacks = {{server(0).addressKey(), server(2).addressKey()}};
    silentServers = {server(0).address};
    connectByButton();
    EXPECT_EQ(textOf("connection server"), server(2).nameWithoutFlag());
    EXPECT_TRUE(ui.shows("только на LTE — сервер изменён на «" + server(2).nameWithoutFlag()));

    clock.await(app.connection.disconnect());
    silentServers << server(2).address;
    clock.await(app.connection.toggleConnection());
    ui.settle();
    EXPECT_FALSE(ui.shows("сервер изменён"));
    EXPECT_EQ(textOf("status message"), app.state.statusMessage());
}

TEST_F(Home, RestartAsAdministratorQuitsOnlyWhenTheRightsWereGiven)
{
    stored.mode = VpnMode::tun;
    service.installed = false;
    open();
    const QSignalSpy quits(&app.state, &AppState::quitRequested);
    ui.click("connect button");
    ui.advance(1s);

    processes.install("powershell", QByteArray(), 1);
    ui.click("restart as admin");
    ui.advance(1s);
    EXPECT_EQ(textOf("status message"), "Права администратора не получены");
    EXPECT_EQ(quits.size(), 0);
    const Command command = processes.runs("powershell").last()->command;
    // The program's path travels in the environment rather than in the command line, so no
    // character in it needs quoting there.
    EXPECT_TRUE(command.environment["KIVO_PROGRAM"].endsWith("kivovpn.exe"));
    EXPECT_FALSE(command.arguments.join(' ').contains("kivovpn.exe"));

    processes.install("powershell", QByteArray());
    ui.click("restart as admin");
    ui.advance(1s);
    EXPECT_EQ(quits.size(), 1);
}

/// Whether a row of the widget is drawn in blue across most of `width`, as an underline is.
bool hasBlueLineAcross(UiDriver& ui, const QWidget* widget, int width)
{
    const QImage image = ui.window().grab(QRect(widget->mapTo(&ui.window(), QPoint()), widget->size())).toImage();
    for (int y = 0; y < image.height(); ++y) {
        int blue = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Blue has to be strong and clearly above red: (60, 120, 220) counts with a difference
            // of 160, white with 0 does not.
            blue += pixel.blue() > 110 && pixel.blue() - pixel.red() > 40;
        }
        // The width is logical and the pixels physical: a text 100 px wide at a ratio of 2 needs
        // more than 160 blue pixels in one row. The fifth that may be missing allows for gaps in
        // the line.
        if (blue > 0.8 * width * image.devicePixelRatio())
            return true;
    }
    return false;
}

TEST_F(Home, ANoteLineThatIsALinkIsUnderlined)
{
    host.addNote("Новости");
    host.addNote("https://example.org/news");
    open();
    EXPECT_TRUE(hasBlueLineAcross(ui, ui.find("https://example.org/news"),
                                  ui::type::kBody.widthOf("https://example.org/news")));
    EXPECT_FALSE(hasBlueLineAcross(ui, ui.find("Новости"), ui::type::kBody.widthOf("Новости")));
}

TEST_F(Home, DeviceLimitTakesThePlaceOfTheNotesAndLeadsToSignIn)
{
    host.addNote("https://example.org/news");
    open();
    ui.clickAt(ui.find("https://example.org/news")->mapTo(&ui.window(), QPoint(10, 8)));
    EXPECT_EQ(openedLinks(), QStringList{"https://example.org/news"});

    host.headers["x-hwid-max-devices-reached"] = "true";
    refreshSubscription();
    EXPECT_FALSE(ui.has("server notes") || ui.has("status message"));
    EXPECT_EQ(textOf("device limit action"), "Войти в аккаунт");
    ui.click("device limit action");
    EXPECT_TRUE(ui.window().topLayer());
}

TEST_F(Home, AnnouncementExpandsAndStaysClosedUntilItChanges)
{
    host.headers["announce"] = "base64:" + encodeBase64("1\n2\n\n3\n4\n5");
    open();
    const int collapsed = ui.find("announcement text")->height();
    ui.click("Ещё");
    // Collapsed, the text is four lines high; expanded it is five, because the blank one of the
    // six is left out.
    EXPECT_EQ(ui.find("announcement text")->height(), collapsed * 5 / 4);
    EXPECT_TRUE(ui.has("Свернуть"));

    ui.click("announcement close");
    refreshSubscription();
    EXPECT_FALSE(ui.has("announcement"));
    // The changed text is shown although the earlier one was closed, and its four lines fit
    // without a button for more.
    host.headers["announce"] = "base64:" + encodeBase64("1\n2\n3\n4");
    refreshSubscription();
    EXPECT_TRUE(ui.has("announcement"));
    EXPECT_FALSE(ui.has("announcement more"));
}

TEST_F(Home, TheAccountCardAndTheRenewalBannerStandAboveTheStatusCard)
{
    const auto endIn = [this](Duration left) {
        host.headers["subscription-userinfo"] =
            QString("upload=0; download=0; total=0; expire=%1").arg(epochMilliseconds(now() + left) / 1000);
    };
    // The extra hour keeps three whole days left while open() lets time pass; with 72 h exactly
    // the banner could already say 2.
    endIn(3 * 24h + 1h);
    cabinet.signIn(stored);
    open();
    for (const char* name : {"expire tile", "traffic bar", "menu button", "invite button"})
        EXPECT_TRUE(ui.has(name)) << name;
    EXPECT_FALSE(ui.has("sign in button"));
    EXPECT_EQ(textOf("renew left"), "осталось 3 дня");
    // pointOf() gives the middle of a widget, so half the height is taken off to get its top edge.
    const auto top = [this](const QString& name) { return ui.pointOf(name).y() - ui.find(name)->height() / 2; };
    EXPECT_LT(top("account menu"), top("renew banner"));
    EXPECT_LT(top("renew banner"), top("connection card"));

    endIn(7 * 24h);
    refreshSubscription();
    EXPECT_FALSE(ui.has("renew banner"));
    EXPECT_TRUE(ui.has("expire tile"));
}

TEST_F(Home, WithoutAnAccountTheCardOffersToSignIn)
{
    open();
    EXPECT_TRUE(ui.has("sign in button"));
    EXPECT_TRUE(ui.has("menu button"));
    EXPECT_FALSE(ui.has("invite button") || ui.has("devices tile") || ui.has("renew banner"));
}

TEST_F(Home, AnnouncementLeavesTheNearingEndToTheRenewalBanner)
{
    const QString both = "ПОДПИСКА ИСТЕКАЕТ ЧЕРЕЗ 2 ДНЯ\nПодписка продлена";
    // Below 144 h, six days, the line about the end is left out, as the banner says it; at 144 h
    // the text stays whole. The levels below have sharp limits too: 47 h is last, 48 h already
    // close.
    EXPECT_EQ(ui::announcementText(both, now() + 143h), "Подписка продлена");
    EXPECT_EQ(ui::announcementText(both, now() + 144h), both);
    EXPECT_EQ(expiryLevel(now(), now()), RenewLevel::expired);
    EXPECT_EQ(expiryLevel(now() + 47h, now()), RenewLevel::last);
    EXPECT_EQ(expiryLevel(now() + 48h, now()), RenewLevel::close);
    EXPECT_EQ(expiryLevel(now() + 96h, now()), RenewLevel::soon);
}

TEST_F(Home, GraphMenuSetsMovesAndClosesAndTheCardsFollowItsPlace)
{
    stored.showGraph = true;
    stored.homeWidgets = {"days", "usage"};
    open();
    ui.resize(UiDriver::kWide);
    ui.rightClick("graph block");
    EXPECT_TRUE(ui.shows("0,25"));
    i18n::setUiLanguage(i18n::Language::en);
    ui.advance(300ms);
    EXPECT_TRUE(ui.shows("0.25"));
    i18n::setUiLanguage(i18n::Language::ru);
    ui.key(Qt::Key_Escape);
    choose("graph block", "m15");
    choose("graph block", "t2000");
    EXPECT_EQ(std::pair(app.settings.graphMinutes, app.settings.trafficMs), std::pair(15, 2000));

    EXPECT_TRUE(liesIn("leftPane", "graph block"));
    choose("graph block", "move");
    EXPECT_TRUE(liesIn("rightPane", "graph block"));
    choose("graph block", "close");
    EXPECT_FALSE(ui.has("graph block"));
    // The graph was closed in the right pane, and the cards take the place it had there.
    EXPECT_TRUE(liesIn("rightPane", "home card days"));

    choose("home card usage", "home");
    EXPECT_EQ(app.settings.homeWidgets, QSet<QString>{"days"});
    EXPECT_FALSE(ui.has("home card usage"));
}

TEST_F(Home, GraphDraggedOverTheServersSwapsWithThem)
{
    stored.showGraph = true;
    stored.homeBlocks = {{"speed"}, {"graph", "all", "hidden"}};
    open();
    const QPoint from = ui.pointOf("graph block");
    ui.drag(from, from + QPoint(0, 110));
    EXPECT_EQ(app.settings.homeBlocks.right, (QStringList{"all", "graph", "hidden"}));
    EXPECT_GT(ui.find("graph block")->y(), 100);
}

TEST_F(Home, PillLeadsBackToTheCardOnceThatHasScrolledAway)
{
    useDemoData();
    stored.homeWidgets = {"days", "usage"};
    open();
    auto* area = ui.find<ui::ScrollArea>("home scroll");
    const QWidget* card = ui.find("connection card");
    // Measured before any scrolling, as mapTo() depends on the offset. For a card at 60 with a
    // height of 90 the pill is due past 60 + 60 = 120; the checks stand 2 px to either side.
    const int threshold = card->mapTo(area, QPoint()).y() + card->height() * 2 / 3;
    area->scrollTo(threshold - 2);
    EXPECT_FALSE(ui.has("connect pill"));
    area->scrollTo(threshold + 2);
    ui.click("Кнопка подключения");
    ui.advance(300ms);
    EXPECT_EQ(area->offset(), 0);
    EXPECT_FALSE(ui.has("connect pill"));
}

TEST_F(Home, TheCardDrawsItsDividerOnlyAboveTheSpeeds)
{
    open();
    connectByButton();
    EXPECT_TRUE(ui.has("connection divider"));
    ui.click("connect button");
    ASSERT_TRUE(reaches(VpnStatus::disconnected));

    // With every server silent the attempt can't succeed, so the card is still connecting when it
    // is examined.
    for (const ServerEntry& entry : app.servers.catalog.servers())
        silentServers.insert(entry.address);
    ui.click("connect button");
    ui.advance(1s);
    ASSERT_EQ(app.connection.status(), VpnStatus::connecting);
    EXPECT_TRUE(ui.has("connection ping"));
    EXPECT_FALSE(ui.has("connection divider"));
}

TEST_F(Home, TheLeftColumnsScrollBarKeepsOutOfTheGapBetweenTheColumns)
{
    useDemoData();
    stored.homeWidgets = {"days", "usage"};
    open();
    const auto* area = ui.find<ui::ScrollArea>("home scroll");
    const QWidget* bar = area->findChild<QWidget*>("scroll bar");
    const auto edges = [&](const QWidget* widget) {
        const int left = widget->mapTo(&ui.window(), QPoint()).x();
        return std::pair(left, left + widget->width());
    };
    for (const QSize size : {UiDriver::kNarrow, UiDriver::kWide}) {
        // A height of 500 makes the column overflow; without that there is no bar to place. In the
        // narrow window it lies right of the card, in the wide one left of it.
        ui.resize({size.width(), 500});
        ui.advance(300ms);
        ASSERT_TRUE(bar->isVisible()) << size.width();
        const auto [barLeft, barRight] = edges(bar);
        const auto [cardLeft, cardRight] = edges(ui.find("connection card"));
        if (size == UiDriver::kWide)
            EXPECT_LE(barRight, cardLeft);
        else
            EXPECT_GE(barLeft, cardRight);
    }
}

TEST_F(Home, WantsExactlyTheHeightAtWhichNothingScrolls)
{
    host.headers["announce"] = "News";
    stored.showGraph = true;
    open();
    const auto* page = ui.window().findChild<ui::HomePage*>();
    const auto overflow = [&] {
        // The right pane exists only in the wide layout; a missing one casts to null and counts as
        // no overflow.
        const auto* right = dynamic_cast<ui::ScrollArea*>(ui.tryFind("rightPane"));
        return std::max(ui.find<ui::ScrollArea>("home scroll")->maxOffset(), right ? right->maxOffset() : 0);
    };
    for (const int width : {823, 824}) {
        ui.resize({width, 700});
        EXPECT_EQ(ui.has("rightPane"), width == 824);
        // If the page has 660 of the window's 700 px and wants 800, the window becomes 700 - 660 +
        // 800 - 1 = 839 px high and the page 799. One pixel short must overflow by exactly one, so
        // wantedHeight() is neither too large nor too small.
        ui.resize({width, 700 - page->height() + page->wantedHeight() - 1});
        EXPECT_EQ(overflow(), 1) << width;
    }

    const QSignalSpy reports(page, &ui::HomePage::wantedHeightChanged);
    ui.resize({420, 500});
    EXPECT_TRUE(liesIn("home scroll", "announcement"));
    // Counted after the resize, which may send reports of its own.
    const auto before = reports.size();
    ui.click("announcement close");
    EXPECT_GT(reports.size(), before);
}

}  // namespace
}  // namespace kivo
