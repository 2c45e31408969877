/*
 * Works the list of locations in a whole window with fake services, by clicks, menus, keys and
 * drags, and compares what is shown with what the settings and the server order hold. A drag is
 * done in one go by ui.drag() or in parts by lift(), carryTo() and release(), in that order; these
 * share the pointer's position and let a test look at the list while a tile is in the air. The
 * last test shows one tile alone, without the window.
 */
#include "app/ui/kit/display.h"
#include "app/ui/kit/layer.h"
#include "app/ui/main/servers/server_tile.h"
#include "tests/fakes/ui/main/test_window.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Kept apart from the test fixture so that one test can open a fresh window, with fresh settings,
// for each of its cases.
struct ServerListWindow : TestWindow {
    void open(QSize size = UiDriver::kNarrow)
    {
        startSubscribed();
        ui.resize(size);
        ui.advance(1s);
    }

    QAbstractButton* tile(const QString& name) { return ui.find<QAbstractButton>("server " + name); }
    bool liesIn(const QString& block, const QString& name) { return ui.find(block)->isAncestorOf(ui.find(name)); }

    // In the order in which the list shows them; hidden locations are not among them.
    QStringList shownNames() const
    {
        QStringList names;
        for (const ServerEntry& server : app.servers.order.shownServers())
            names << server.nameWithoutFlag();
        return names;
    }

    bool isHidden(const QString& name) const
    {
        // The name has to belong to a location in the catalog, since the result of the search is
        // used as it stands. The list is held in a variable because the iterator points into it.
        const auto servers = app.servers.catalog.servers();
        return app.servers.order.isHidden(
            *std::ranges::find(servers, name, [](const ServerEntry& server) { return server.nameWithoutFlag(); }));
    }

    void choose(const QString& name, const QString& entry)
    {
        ui.rightClick(name);
        ui.click("menu " + entry);
        ui.advance(300ms);
    }

    /// Holds a tile up and carries it, leaving it there until `release`.
    void lift(const QString& name)
    {
        pointer = ui.pointOf("server " + name);
        ui.pressAt(pointer);
        // By the end of this wait the held tile is lifted; carryTo() relies on that.
        ui.advance(200ms);
    }

    void carryTo(QPoint target)
    {
        const QPoint from = pointer;
        for (int step = 1; step <= 8; ++step) {
            // Each step is reckoned from the fixed start, so the eighth lands on the target
            // exactly: from 0 to 80 the stops are 10, 20 and so on to 80.
            ui.moveTo(pointer = from + (target - from) * step / 8);
            ui.advance(16ms);
        }
    }

    void release()
    {
        ui.releaseAt(pointer);
        ui.advance(300ms);
    }

    QPoint pointer;
};

class ServerList : public testing::Test, public ServerListWindow {};

TEST_F(ServerList, TapSelectsALocationOrTheAutomaticChoice)
{
    open();
    ui.click("server Berlin");
    EXPECT_EQ(app.servers.choice.selectedServer().value_or(ServerEntry()).nameWithoutFlag(), "Berlin");
    EXPECT_TRUE(tile("Berlin")->isChecked());

    ui.click("auto 0");
    EXPECT_FALSE(app.servers.choice.selectedServer());
    EXPECT_TRUE(ui.find<QAbstractButton>("auto 0")->isChecked());
    EXPECT_FALSE(tile("Berlin")->isChecked());
}

TEST_F(ServerList, DragReordersAndTheDefaultOrderComesBack)
{
    const struct {
        const char* form;
        const char* dragged;
        const char* onto;
        QStringList order;
    } cases[] = {
        {"tiles", "Helsinki", "Amsterdam", {"Helsinki", "Amsterdam", "Berlin"}},
        {"rows", "Amsterdam", "Helsinki", {"Berlin", "Helsinki", "Amsterdam"}},
    };
    for (const auto& [form, dragged, onto, order] : cases) {
        ServerListWindow run;
        run.open();
        run.choose("group all", QString("view:") + form);
        run.ui.rightClick("group all");
        EXPECT_FALSE(run.ui.has("menu reset"));
        run.ui.key(Qt::Key_Escape);

        // The dragged tile takes the place of the one it is dropped on and the others close up:
        // Helsinki dropped on Amsterdam goes before it, Amsterdam dropped on Helsinki goes after
        // it.
        run.ui.drag(run.ui.pointOf("server " + QString(dragged)), run.ui.pointOf("server " + QString(onto)));
        run.ui.advance(300ms);
        EXPECT_EQ(run.shownNames(), order) << form;
        EXPECT_EQ(run.app.settings.manualOrder.value("Основные").size(), 3) << form;
        EXPECT_FALSE(run.ui.has("lifted tile"));
        const auto place = [&](const QString& name) { return run.tile(name)->pos(); };
        // Comparing y before x gives the reading order, which fits both forms: rows differ in y,
        // tiles of one row in x.
        EXPECT_LT(std::pair(place(order[0]).y(), place(order[0]).x()),
                  std::pair(place(order[1]).y(), place(order[1]).x()))
            << form;

        run.choose("group all", "reset");
        EXPECT_EQ(run.shownNames(), (QStringList{"Amsterdam", "Berlin", "Helsinki"})) << form;
        EXPECT_TRUE(run.app.settings.manualOrder.isEmpty()) << form;
    }
}

TEST_F(ServerList, DraggedOntoTheDropZoneALocationHidesAndDraggedBackItReturns)
{
    open();
    EXPECT_TRUE(ui.shows("Перетащите сюда локацию, которой не пользуетесь"));
    EXPECT_FALSE(ui.has("hide drop zone"));

    lift("Berlin");
    EXPECT_TRUE(ui.has("lifted tile"));
    EXPECT_FALSE(ui.shows("Перетащите сюда"));
    // The zone is there only while a tile is held up, so its place can't be asked for before
    // lift().
    carryTo(ui.pointOf("hide drop zone"));
    release();
    EXPECT_TRUE(isHidden("Berlin"));
    EXPECT_TRUE(liesIn("block hidden", "server Berlin"));
    EXPECT_EQ(shownNames(), (QStringList{"Amsterdam", "Helsinki"}));
    // Hiding a location must not count as arranging the others by hand.
    EXPECT_TRUE(app.settings.manualOrder.isEmpty());
    EXPECT_FALSE(ui.has("hide drop zone") || ui.has("lifted tile"));

    lift("Berlin");
    carryTo(ui.pointOf("server Amsterdam"));
    release();
    EXPECT_FALSE(isHidden("Berlin"));
    EXPECT_TRUE(liesIn("block all", "server Berlin"));
}

TEST_F(ServerList, InTheWideLayoutTheHiddenBlockItselfTakesTheDrop)
{
    open(UiDriver::kWide);
    lift("Helsinki");
    carryTo(ui.pointOf("group hidden"));
    EXPECT_FALSE(ui.has("hide drop zone"));
    release();
    EXPECT_TRUE(isHidden("Helsinki"));

    lift("Helsinki");
    // 30 px to the side stays within the hidden block, and a drop there changes nothing.
    carryTo(pointer + QPoint(30, 0));
    release();
    EXPECT_TRUE(isHidden("Helsinki"));
}

TEST_F(ServerList, ViewMenuGivesRowsLargeTilesOrSmallOnes)
{
    open();
    const struct {
        const char* entry;
        ServerView view;
        QSize size;
    } cases[] = {{"view:tiles", ServerView::tiles, {124, 64}},
                 {"view:compact", ServerView::compact, {88, 36}},
                 {"view:rows", ServerView::rows, {0, 36}}};
    for (const auto& [entry, view, size] : cases) {
        choose("group all", entry);
        EXPECT_EQ(app.settings.serverView, view) << entry;
        const QWidget* berlin = tile("Berlin");
        // A width of 0 marks the rows, which are as wide as their parent and 36 px high.
        EXPECT_EQ(berlin->size(), size.width() ? size : QSize(berlin->parentWidget()->width(), 36)) << entry;
        EXPECT_EQ(ui.find("auto 0")->size(), berlin->size()) << entry;
    }
}

TEST_F(ServerList, TilesKeepTheirSizeInColumnsOfTileAndSpacingAndLeaveTheRestOfARowFree)
{
    open();
    constexpr int kSpacing = 8;
    const struct {
        const char* entry;
        QSize tile;
    } forms[] = {{"view:tiles", {124, 64}}, {"view:compact", {88, 36}}};
    for (const auto& [entry, size] : forms) {
        for (const QSize window : {UiDriver::kNarrow, UiDriver::kWide}) {
            ui.resize(window);
            choose("group all", entry);
            const QWidget* grid = tile("Berlin")->parentWidget();
            const QSize pitch = size + QSize(kSpacing, kSpacing);
            int count = 0;
            int right = 0;
            for (const auto* each : grid->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
                if (!each->isVisible())
                    continue;
                ++count;
                // QRect::right() is the last pixel inside, one less than left plus width.
                right = std::max(right, each->geometry().right() + 1);
                EXPECT_EQ(each->size(), size) << entry << " " << window.width();
                EXPECT_EQ(each->x() % pitch.width(), 0) << entry << " " << window.width();
                EXPECT_EQ(each->y() % pitch.height(), 0) << entry << " " << window.width();
            }
            // The last column needs no spacing after it, so the width gets 8 added before the
            // division. With tiles of 124 px the pitch is 132: a grid of 400 px gives 408 / 132 =
            // 3 columns, which end at 3 * 132 - 8 = 388 and leave 12 px free.
            const int columns = (grid->width() + kSpacing) / pitch.width();
            EXPECT_EQ(right, std::min(count, columns) * pitch.width() - kSpacing) << entry << " " << window.width();
        }
    }
}

TEST_F(ServerList, HeadersCollapseAndExpandTheirGroups)
{
    open();
    ui.click("group all");
    EXPECT_TRUE(app.settings.collapsedGroups.contains("Основные"));
    EXPECT_FALSE(ui.has("server Amsterdam") || ui.has("auto 0"));
    // Three locations and the automatic choice.
    EXPECT_EQ(ui.find("group all")->accessibleDescription(), "4");
    ui.click("expand servers");
    EXPECT_TRUE(app.settings.collapsedGroups.isEmpty());
    EXPECT_TRUE(ui.has("server Amsterdam") && !ui.has("expand servers"));

    ui.click("group hidden");
    EXPECT_FALSE(ui.shows("Перетащите сюда"));
    ui.click("group hidden");
    EXPECT_TRUE(ui.shows("Перетащите сюда"));
    EXPECT_FALSE(ui.has("expand servers"));
}

TEST_F(ServerList, LocationMenuHidesMeasuresAndBringsBack)
{
    open();
    const auto dials = [&] {
        return std::ranges::count(network.dials, FakeSubscriptionHost::address(2), &FakeNetwork::Dial::host);
    };
    // Connections made before the menu was used are not to be taken for the ping.
    const auto before = dials();
    choose("server Berlin", "ping");
    ui.advance(5s);
    EXPECT_GT(dials(), before);

    choose("server Berlin", "hidden");
    EXPECT_TRUE(isHidden("Berlin"));
    ui.rightClick("server Berlin");
    EXPECT_EQ(ui.texts(ui.window().topLayer()), QStringList{"Вернуть в список"});
    ui.click("menu hidden");
    EXPECT_FALSE(isHidden("Berlin"));
    EXPECT_TRUE(liesIn("block all", "server Berlin"));
}

TEST_F(ServerList, EmptyListOffersARefreshAndSaysWhileItLoads)
{
    host.links.clear();
    open();
    EXPECT_TRUE(ui.shows("Список серверов пуст"));
    EXPECT_FALSE(ui.has("group all") || ui.has("group hidden"));

    host.addServer("🇳🇱 Amsterdam");
    // The delay keeps the download open for the checks in between; 4 s after the click it is over.
    host.delay = 3s;
    ui.click("refresh empty list");
    EXPECT_TRUE(ui.shows("Загрузка…"));
    EXPECT_FALSE(ui.find("refresh empty list")->isEnabled());
    ui.advance(4s);
    EXPECT_FALSE(ui.shows("Загрузка…") || ui.shows("Список серверов пуст"));
    EXPECT_TRUE(ui.has("server Amsterdam"));
}

TEST_F(ServerList, ArrowsMoveAmongTheTilesAndEnterChooses)
{
    open();
    choose("group all", "view:tiles");
    // The number of Tabs is limited so that a tile that never gets the focus fails the check below
    // instead of looping for ever.
    for (int tab = 0; tab < 20 && ui.focused() != "auto 0"; ++tab)
        ui.key(Qt::Key_Tab);
    ASSERT_EQ(ui.focused(), "auto 0");

    const struct {
        Qt::Key key;
        const char* focused;
    } steps[] = {{Qt::Key_Right, "server Amsterdam"}, {Qt::Key_Down, "server Helsinki"},
                 {Qt::Key_Right, "server Helsinki"},  {Qt::Key_Up, "auto 0"},
                 {Qt::Key_End, "server Helsinki"},    {Qt::Key_Left, "server Berlin"}};
    // The steps fit three columns with Helsinki alone in the second row. Down from Amsterdam finds
    // no tile beneath and goes to the last one, Right stops there, Up leads to the tile above it,
    // and Left from the start of a row goes to the end of the one before.
    for (const auto& [key, focused] : steps) {
        ui.key(key);
        EXPECT_EQ(ui.focused(), QString(focused));
    }
    ui.key(Qt::Key_Return);
    EXPECT_EQ(app.servers.choice.selectedServer().value_or(ServerEntry()).nameWithoutFlag(), "Berlin");
}

TEST_F(ServerList, MarkupInANameIsShownAsItStands)
{
    const QString name = "<b>A&B</b>";
    // With a single server the automatic choice has to take it, so the name must appear on that
    // tile too.
    host.links.clear();
    host.addServer("🇩🇪 " + name);
    open();
    EXPECT_EQ(tile(name)->accessibleName(), name);
    ui.click("connect button");
    ASSERT_TRUE(reaches(VpnStatus::connected));
    ui.advance(1s);
    EXPECT_EQ(ui.find("auto 0")->accessibleName(), "Авто · " + name);

    choose("group all", "view:compact");
    ui.hover("server " + name);
    ui.advance(1s);
    const auto* tooltip = ui.find("tooltip")->findChild<QLabel*>();
    EXPECT_EQ(tooltip->text(), name);
    // By default QLabel guesses the format and would render the tags as bold text.
    EXPECT_EQ(tooltip->textFormat(), Qt::PlainText);
}

TEST(PingShimmer, SweepsTwiceWhenAFastPingIsFirstShown)
{
    const struct {
        int ping;
        bool reducedMotion;
        bool sweeps;
    } cases[] = {{50, false, true}, {51, false, false}, {42, true, false}};
    // A ping of 50 still sweeps and 51 does not; 42 would, but for reduced motion. The display is
    // shared, so each case sets it anew.
    for (const auto& [ping, reducedMotion, sweeps] : cases) {
        FakeClock clock;
        UiDriver ui;
        ui::display().setReducedMotion(reducedMotion);
        auto* tile = ui.show(new ui::ServerTile(nullptr, {.form = ServerView::rows, .label = "X", .ping = {ping}}, {}));
        tile->setFixedSize(200, 36);
        const auto pictureAfter = [&](Duration wait) {
            ui.advance(wait);
            return tile->grab().toImage();
        };
        EXPECT_EQ(pictureAfter(300ms) != pictureAfter(900ms), sweeps) << ping;
        // Two pictures taken apart in time are equal once the sweeps are over; a shimmer without
        // an end would still differ here.
        EXPECT_EQ(pictureAfter(5s), pictureAfter(900ms)) << ping;
    }
}

}  // namespace
}  // namespace kivo
