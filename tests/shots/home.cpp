/*
 * Takes pictures of the home page: connection states, traffic graph, notices, and the server list
 * in its views, menus and drag. HomeScene holds the demo data and a proxy setup; a test changes
 * stored settings or the host's answers before open() signs in, and operates the interface after
 * it. ServerListScene opens itself in its constructor, which is why view and blocks are passed to
 * it. Time advances only when a test says so, which makes a moment in a drag or a connection
 * repeatable.
 */
#include "app/base/codecs.h"
#include "tests/fakes/ui/main/test_window.h"
#include "tests/shots/shoot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kivo {
namespace {

struct HomeScene : TestWindow {
    HomeScene()
    {
        useDemoData();
        stored.mode = VpnMode::proxy;
    }

    void open()
    {
        startSignedIn();
        ui.advance(6s);
    }

    /// A minute of browsing with a download in it.
    void browse()
    {
        // 240 steps of 250 ms fill exactly the one-minute graph that the Home test asks for.
        for (int tick = 0; tick < 240; ++tick) {
            // A bell curve around step 150, or 37.5 seconds in, that falls to about a third 28
            // steps (7 seconds) to either side.
            const double burst = std::exp(-std::pow((tick - 150) / 28.0, 2));
            // Bytes for a quarter of a second, hence the division by 4. The product of the sines
            // stays above -1, so the factor never drops below 0.3, and a step carries at least
            // 67500 bytes.
            const auto down = qint64(900'000 * (1.3 + std::sin(tick / 7.0) * std::sin(tick / 17.0) + 8 * burst) / 4);
            carry(down / 9 + tick % 23 * 3'000, down);
            clock.advance(250ms);
        }
    }
};

TEST(Shots, Home)
{
    HomeScene scene;
    scene.stored.showGraph = true;
    scene.stored.graphMinutes = 1;
    scene.open();
    shoot(scene.ui, "home-off");

    scene.ui.click("connect button");
    // Waits for the connection, so that all the traffic of browse() falls into the connected time.
    scene.reaches(VpnStatus::connected);
    scene.browse();
    shoot(scene.ui, "home-connected");
    scene.ui.rightClick("graph block");
    shoot(scene.ui, "home-graph-menu");
    // Closes the menu first, so that the wheel turns over the page and not over an open menu.
    scene.ui.key(Qt::Key_Escape);
    scene.ui.wheel(scene.ui.pointOf("graph block"), 3);
    scene.ui.advance(3s);
    shoot(scene.ui, "home-scrolled", 620);
}

TEST(Shots, HomeConnecting)
{
    HomeScene scene;
    scene.stored.homeWidgets = {"days", "usage"};
    scene.open();
    const ServerEntry server = scene.app.servers.catalog.servers().first();
    scene.app.servers.choice.selectServer(server);
    // The chosen server never answers, which keeps the app connecting for as long as the picture
    // needs.
    scene.silentServers.insert(server.address);
    scene.ui.click("connect button");
    shoot(scene.ui, "home-connecting", 1000);
}

TEST(Shots, HomeNotices)
{
    HomeScene scene;
    // This mode needs the service, which is missing here, so the click on the connect button
    // brings up a notice about it.
    scene.stored.mode = VpnMode::tun;
    scene.service.installed = false;
    // Encoded because a header value cannot carry line breaks and is not meant for Cyrillic text.
    scene.host.headers["announce"] =
        "base64:" + encodeBase64("Добавили Токио и Стамбул.\nВ ночь на субботу с 02:00 до 03:00 обновляем серверы в "
                                 "Амстердаме: соединение может ненадолго прерваться.\nАвто-выбор переключит вас сам.\n"
                                 "Спасибо, что вы с нами!");
    scene.host.addNote("Новости и поддержка");
    scene.host.addNote("https://example.org/news");
    scene.open();
    scene.ui.click("connect button");
    shoot(scene.ui, "home-notices", 900);

    scene.ui.click("announcement close");
    // The app learns of a header only with a refresh, so one is forced and awaited before the
    // picture.
    scene.host.headers["x-hwid-max-devices-reached"] = "true";
    scene.clock.await(scene.app.servers.subscription.refreshSubscription({.force = true}));
    shoot(scene.ui, "home-device-limit", 900);
}

struct ServerListScene : HomeScene {
    explicit ServerListScene(ServerView view, HomeBlocks blocks = {})
    {
        // Both settings have to be stored before open(), which starts the app with them.
        stored.serverView = view;
        stored.homeBlocks = blocks;
        open();
        // Hides the servers from the seventh on, so the list gets a hidden group. mid() returns a
        // list of its own, which hiding does not change during the loop.
        for (const ServerEntry& server : app.servers.catalog.servers().mid(6))
            app.servers.order.toggleHidden(server);
        ui.advance(2s);
    }

    void closeMenu()
    {
        ui.key(Qt::Key_Escape);
        ui.advance(1s);
    }
};

TEST(Shots, HomeServerTiles)
{
    ServerListScene scene(ServerView::tiles);
    shoot(scene.ui, "servers-tiles", 1000);
    scene.ui.rightClick("group all");
    shoot(scene.ui, "servers-menu", 1000);
    scene.closeMenu();
    scene.ui.rightClick("server Франкфурт");
    shoot(scene.ui, "servers-location-menu", 1000);
    scene.closeMenu();
    // Clicking a group's header folds it; both are folded for the picture.
    scene.ui.click("group hidden");
    scene.ui.click("group all");
    shoot(scene.ui, "servers-collapsed");
}

TEST(Shots, HomeServerCompact)
{
    ServerListScene scene(ServerView::compact);
    scene.ui.click("server Токио");
    shoot(scene.ui, "servers-compact", 900);
}

TEST(Shots, HomeServerDrag)
{
    // The list keeps its column in both widths, or the drag would end as it moves.
    ServerListScene scene(ServerView::rows, {{"speed", "all", "hidden"}, {"graph"}});
    scene.ui.resize({UiDriver::kNarrow.width(), 720});
    const QPoint from = scene.ui.pointOf("server Хельсинки");
    scene.ui.pressAt(from);
    // Six moves of 14 pixels, 84 in all, with about a frame between them, so the list follows a
    // drag and not a single jump.
    for (int step = 1; step <= 6; ++step) {
        scene.ui.moveTo(from + QPoint(0, 14 * step));
        scene.ui.advance(16ms);
    }
    shoot(scene.ui, "servers-drag", 720);
    const QPoint zone = scene.ui.pointOf("hide drop zone") - QPoint(0, 18);  // Just over its edge.
    scene.ui.moveTo(zone);
    shoot(scene.ui, "servers-drag-hide", 720);
    // Ends the drag, so the scene is not torn down with the button still pressed.
    scene.ui.releaseAt(zone);
}

TEST(Shots, HomeServerPlaceholders)
{
    HomeScene scene;
    // Emptied before open(), so that the first refresh already brings a subscription without
    // servers.
    scene.host.links.clear();
    scene.open();
    shoot(scene.ui, "servers-empty");
    // Far longer than the test runs on its clock, so the refresh started by the click is still
    // loading in the picture.
    scene.host.delay = 1h;
    scene.ui.click("refresh empty list");
    shoot(scene.ui, "servers-loading");
}

TEST(Shots, TitleBarMaximized)
{
    HomeScene scene;
    scene.open();
    scene.ui.click("Развернуть");
    // Emitted by hand, so that the title bar learns of the new window state before the picture.
    emit scene.native.resized();
    shoot(scene.ui, "title-maximized", 300);
}

}  // namespace
}  // namespace kivo
