/*
 * Walks the settings page, its sharing card and the split page through their dialogs, menus and
 * errors, and has shoot() save each step. The tests start from the same Scene, whose constructor
 * fills the stored settings before a page opens. Each test is one chain of clicks, so a shot
 * depends on the state that the steps before it left behind.
 */
#include "tests/fakes/ui/main/test_settings.h"
#include "tests/shots/shoot.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct Scene : TestSettings {
    Scene()
    {
        useDemoData();
        stored.lanShare = stored.killSwitch = true;
        stored.appsMode = AppsMode::only;
        stored.excludedApps = QStringList{"chrome.exe", "Discord.exe"};
        stored.appServers = {
            {"qbittorrent.exe", "direct"}, {"Valorant.exe", "203.0.113.5:443"}, {"Zoom.exe", "gone:1"}};
        // Fields left out keep their defaults: the first rule sets neither `ip` nor `action`, the
        // second names no server.
        stored.userRules = {{.value = "geosite:youtube", .server = "203.0.113.4:443"},
                            {.ip = true, .value = "198.51.100.0/24", .action = RuleAction::direct}};
    }

    // For a shot of something opened over the page. The second after Escape lets it finish
    // closing, so that the next click reaches the page beneath.
    void shootAndClose(const QString& name)
    {
        shoot(ui, name);
        ui.key(Qt::Key_Escape);
        ui.advance(1s);
    }
};

TEST(Shots, Settings)
{
    Scene run;
    run.openSettings();
    shoot(run.ui, "settings", 900);
    run.ui.click("settings language");
    run.shootAndClose("settings-language");
    run.ui.click("Режим");
    run.shootAndClose("settings-help");
    run.ui.click("lan port");
    run.ui.fill("lan port field", "80");
    run.ui.click("lan port save");
    run.shootAndClose("settings-port");
    // The reset is not confirmed: Escape closes the dialog after the shot.
    run.ui.click("reset settings");
    run.ui.click("reset forget account");
    run.shootAndClose("settings-reset");
}

TEST(Shots, SettingsSharing)
{
    Scene run;
    run.stored.vpnOn = true;
    run.stored.lanBlocked = QStringList{"192.168.1.40"};
    run.processes.install("netstat", "  TCP  192.168.1.10:7890  192.168.1.21:5000  ESTABLISHED\r\n");
    run.startSubscribed();
    run.ui.advance(1s);
    shoot(run.ui, "sharing-card", 1000);
    run.ui.click("lan help");
    run.shootAndClose("sharing-help");
}

TEST(Shots, Split)
{
    Scene run;
    run.openSplitPage();
    shoot(run.ui, "split", 1560);
    run.ui.click("server of Valorant.exe");
    run.shootAndClose("split-server-menu");
    run.ui.click("add running program");
    run.ui.advance(1s);
    run.ui.click("Steam.exe");
    run.shootAndClose("split-picker");
    run.ui.click("add rule");
    run.shootAndClose("split-new-rule");
    run.ui.click("Геофайлы");
    run.shootAndClose("split-geo-lists");

    run.ui.fill("rule value 0", "geosite:nothing");
    run.ui.click("check route");
    run.ui.type("youtube.com");
    run.ui.click("route check run");
    run.ui.advance(10s);
    run.shootAndClose("split-route-check");

    // These lists hold only category-0 to category-1199. Neither `youtube` nor `nothing`, which
    // the rules name, is among them when the exclusions are saved.
    GeoLists many;
    for (int n = 0; n < 1200; ++n)
        many.insert(QString("category-%1").arg(n), {});
    run.installSiteLists(many);
    run.ui.click("save exclusions");
    shoot(run.ui, "split-error");
    run.ui.click("Ещё");
    run.shootAndClose("split-error-whole");
    shoot(run.ui, "split-leave");
}

}  // namespace
}  // namespace kivo
