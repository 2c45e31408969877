/*
 * Takes pictures of the account page, the devices page and the dialogs that link an email or
 * Telegram. AccountScene prepares the fake cabinet and subscription host, and the tests then click
 * through the real interface on a clock they advance themselves. Answers and delays are set before
 * the step that requests them, and shoot() is called once the wanted state is on screen. To hold a
 * passing state such as loading, a test makes the answer slower than the time it lets go by.
 */
#include "app/ui/account/devices/devices_page.h"
#include "app/ui/account/linking/email_link_dialog.h"
#include "app/ui/account/linking/telegram_link_dialog.h"
#include "tests/fakes/ui/main/test_window.h"
#include "tests/shots/shoot.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// 64 bits wide, since 200 * kGb is 214748364800 and would overflow an int.
constexpr qint64 kGb = qint64(1) << 30;

QString isoTime(Time time)
{
    return localDateTime(time).toUTC().toString(Qt::ISODateWithMs);
}

/// The demo account with a device of every kind, seen at various times, from various countries.
struct AccountScene : TestWindow {
    AccountScene()
    {
        useDemoData();
        Json& devices = cabinet.answers["GET subscription/devices"]["devices"] = Json::array();
        Json& programs = cabinet.answers["GET app/devices"]["devices"] = Json::array();
        // Each device goes into both answers under the same hwid: the subscription's list has its
        // model and platform, the app's list its system version and other details.
        const auto add = [&](const QString& hwid, const Json& entry, Duration ago, const Json& program) {
            Json device = entry;
            device["hwid"] = hwid;
            device["created_at"] = isoTime(now() - ago);
            devices.push_back(device);
            Json info = program;
            info["hwid"] = hwid;
            // Ninety days before the date in the other list, so the two cannot be mistaken for
            // each other in a picture.
            info["created_at"] = isoTime(now() - ago - 90 * 24h);
            programs.push_back(info);
        };
        // This one carries the hwid of the running app itself, so the list contains the current
        // device.
        add(app.desktop.deviceIdentity().hwid, {{"device_model", "DESKTOP-TEST"}, {"platform", "Windows"}}, 1min,
            {{"os_version", "11_10.0.22631"}, {"country", "NL"}, {"user_agent", "KivoVPN/0.4 (Windows)"}});
        add("phone", {{"device_model", "Pixel 8"}, {"platform", "Android"}, {"local_name", "Телефон Анны"}}, 2h,
            {{"os_version", "14"}, {"country", "DE"}, {"user_agent", "v2rayNG/1.8.19"}});
        // No country and no program here, so the row has to do without them.
        add("tv", {{"device_model", "BRAVIA 4K"}, {"platform", "Android TV"}}, 3 * 24h,
            {{"os_version", "12"}, {"via_vpn", true}});
        add("tablet", {{"device_model", "iPad Air"}, {"platform", "iPadOS"}}, 45 * 24h,
            {{"os_version", "17.5"}, {"country", "FI"}, {"user_agent", "Happ/2.3"}});
    }

    /// The subscription ends after `left`, with 52 of 200 GB used.
    void endIn(Duration left)
    {
        // The header wants the end in seconds, hence the division of the milliseconds. A negative
        // `left` puts it in the past.
        host.headers["subscription-userinfo"] = QString("upload=0; download=%1; total=%2; expire=%3")
                                                    .arg(52 * kGb)
                                                    .arg(200 * kGb)
                                                    .arg(epochMilliseconds(now() + left) / 1000);
        // Before sign-in there is no address to refresh, and the header simply waits for the first
        // request. Later on the refresh is forced, so that the new end reaches the interface at
        // once.
        if (app.settings.subscriptionUrl) {
            clock.await(app.servers.subscription.refreshSubscription({.force = true}));
            ui.advance(1s);
        }
    }

    void open()
    {
        startSignedIn();
        ui.advance(3s);
    }

    void openDevices(bool limitBlocked = false)
    {
        // Spawned and not awaited, so the test can go on to photograph and operate the page while
        // the call is still running.
        spawn(ui::askYesNo(app, limitBlocked));
        ui.advance(1s);
    }

    /// So that the devices page has to fetch its list.
    void forgetDevices()
    {
        // Has to come before openDevices(), as the stored list would otherwise be there for the
        // page to show.
        app.settings.devices.reset();
        ui.advance(31s);
    }

    void close()
    {
        ui.key(Qt::Key_Escape);
        ui.advance(1s);
    }
};

TEST(Shots, AccountPage)
{
    AccountScene scene;
    scene.open();
    scene.ui.click("tab account");
    shoot(scene.ui, "account-page", 900);

    scene.endIn(-2 * 24h);
    AccountSession& account = *scene.app.settings.account;
    account.telegramLinked = true;
    account.telegramName = "@anna";
    account.email.reset();
    account.emailVerified = false;
    account.pendingEmail = "anna.new@example.test";
    // The account's fields were written directly, past any code that reports changes, so the
    // interface has to be told before the picture.
    scene.app.state.notify();
    scene.ui.advance(1s);
    shoot(scene.ui, "account-page-expired", 900);
}

TEST(Shots, AccountPageWithoutAnAccount)
{
    AccountScene scene;
    // Starts with a subscription alone instead of open(), which would sign in to an account.
    scene.startSubscribed();
    scene.ui.click("tab account");
    shoot(scene.ui, "account-page-link-only");
    scene.ui.click("tab home");
    shoot(scene.ui, "home-link-only");
}

TEST(Shots, AccountCard)
{
    AccountScene scene;
    scene.open();
    // The extra hours keep each value clear of a day's edge. endIn() lets a second pass, so
    // exactly five days would already be four days and 23:59:59 when the picture is taken.
    const std::pair<Duration, const char*> levels[] = {{5 * 24h + 2h, "account-renew-soon"},
                                                       {2 * 24h + 5h, "account-renew-close"},
                                                       {1 * 24h + 3h, "account-renew-last"},
                                                       {5h + 7min + 12s, "account-countdown"},
                                                       {-1h, "account-expired"}};
    for (const auto& [left, name] : levels) {
        scene.endIn(left);
        shoot(scene.ui, name);
    }

    // The last level left the subscription expired, so it gets a distant end again before the
    // device limit is shown.
    scene.endIn(40 * 24h);
    scene.host.headers["x-hwid-max-devices-reached"] = "true";
    scene.clock.await(scene.app.servers.subscription.refreshSubscription({.force = true}));
    scene.ui.advance(1s);
    shoot(scene.ui, "account-device-limit");
}

TEST(Shots, Devices)
{
    AccountScene scene;
    scene.open();
    // Set after open(), so that signing in is not slowed down. openDevices() lets one second pass,
    // and a three-second answer is then still on its way.
    scene.cabinet.delay = 3s;
    scene.forgetDevices();
    scene.openDevices();
    shoot(scene.ui, "devices-loading");
    scene.ui.advance(10s);  // The account's refresh, then the list, each as slow.
    // Cleared once the list is in, or the renaming and removing below would wait three seconds for
    // each answer as well.
    scene.cabinet.delay = {};
    shoot(scene.ui, "devices", 900);

    scene.ui.click("device phone");
    shoot(scene.ui, "devices-details", 900);
    scene.ui.click("rename phone");
    // Moves the cursor behind the present name, so the text typed next is added to it.
    scene.ui.key(Qt::Key_End);
    scene.ui.type(" и работа");
    shoot(scene.ui, "devices-rename", 900);
    scene.ui.click("cancel device name");

    const QPoint from = scene.ui.pointOf("swipe tv");
    // Dragged to the left by 140 pixels to uncover the remove button, with half a second for the
    // row to come to rest.
    scene.ui.drag(from, from - QPoint(140, 0));
    scene.ui.advance(500ms);
    shoot(scene.ui, "devices-swiped", 900);
    scene.ui.click("confirm remove tv");
    scene.ui.click("remove stale");
    shoot(scene.ui, "devices-undo", 900);
    // Pressed while the offer to undo is still open, so the removal is taken back before the page
    // closes and opens again for the limit.
    scene.ui.click("undo remove");
    scene.close();

    scene.openDevices(true);
    shoot(scene.ui, "devices-limit", 900);
}

TEST(Shots, DevicesFailures)
{
    AccountScene scene;
    scene.open();
    scene.forgetDevices();
    // In place before the page opens and in force until heal() below, so the page's first request
    // already fails.
    scene.cabinet.reply("GET subscription/devices", 500);
    scene.openDevices();
    shoot(scene.ui, "devices-error");
    scene.close();

    scene.cabinet.heal();
    // An answer without devices is a success, and the page has to show it differently from the
    // failure above.
    scene.cabinet.answers["GET subscription/devices"]["devices"] = Json::array();
    scene.forgetDevices();
    scene.openDevices();
    shoot(scene.ui, "devices-empty");
}

TEST(Shots, EmailLink)
{
    AccountScene scene;
    // Replaced before open(), so that the session begins with a Telegram account that has no
    // email.
    scene.cabinet.answers["GET auth/me"] = {{"email", nullptr}, {"telegram_id", 7}, {"username", "anna"}};
    scene.open();
    ui::showEmailLinkDialog(scene.app);
    scene.ui.advance(1s);
    shoot(scene.ui, "email-link-form");
    // Neither field is acceptable: the domain has no dot and the password is short. The picture
    // shows the form's complaints.
    scene.ui.fill("link email", "anna@example");
    scene.ui.fill("link password", "short");
    scene.ui.click("link email submit");
    shoot(scene.ui, "email-link-invalid");

    // The outcome hangs on the server's answer alone: the same form ends as sent, as belonging to
    // another account, or as linked.
    const std::pair<Json, const char*> answers[] = {{{{"message", "Verification email sent"}}, "email-link-sent"},
                                                    {{{"merge_required", true}}, "email-link-other-account"},
                                                    {{{"message", "Email linked successfully"}}, "email-link-linked"}};
    for (const auto& [answer, name] : answers) {
        scene.cabinet.answers["POST auth/email/register"] = answer;
        // The round before may have left an address pending, and the dialog would then not open
        // with the empty form filled in below.
        scene.app.settings.account->pendingEmail.reset();
        scene.close();
        ui::showEmailLinkDialog(scene.app);
        scene.ui.advance(1s);
        scene.ui.fill("link email", FakeCabinet::kEmail);
        scene.ui.fill("link password", "long enough");
        scene.ui.click("link email submit");
        scene.ui.advance(1s);
        shoot(scene.ui, name);
    }
}

TEST(Shots, TelegramLink)
{
    AccountScene scene;
    scene.open();
    // Spawned because the flow keeps asking for the link's state while the test changes the
    // answers under it.
    spawn(ui::startTelegramLink(scene.app));
    scene.ui.advance(1s);
    shoot(scene.ui, "telegram-link");

    // The flow reads this the next time it asks, within the four seconds below, and goes on to
    // fetch the merge by its token.
    scene.cabinet.answers["POST app/telegram/link/status"] = {{"state", "merge"}, {"merge_token", "m1"}};
    scene.cabinet.answers["GET auth/merge/m1"]["primary"] = {{"id", 1},
                                                             {"email", FakeCabinet::kEmail},
                                                             {"balance_kopeks", 12'345},
                                                             {"subscription",
                                                              {{"tariff_name", "Family"},
                                                               {"status", "active"},
                                                               {"end_date", isoTime(now() + 74 * 24h)},
                                                               {"traffic_limit_gb", 200},
                                                               {"traffic_used_gb", 52.5},
                                                               {"device_limit", 5}}}};
    // The final 1 limits the failure to one request, so the retry gets the answer prepared above.
    scene.cabinet.reply("GET auth/merge/m1", 500, nullptr, 1);
    scene.ui.advance(4s);
    shoot(scene.ui, "telegram-merge-error");
    scene.ui.click("Повторить");
    scene.ui.advance(1s);
    shoot(scene.ui, "telegram-merge");
    scene.ui.click("merge keep other");
    // Delayed only now, so the steps before stay quick and the merge is still running when its
    // picture is taken.
    scene.cabinet.delay = 5s;
    scene.ui.click("merge accounts");
    shoot(scene.ui, "telegram-merging");
}

}  // namespace
}  // namespace kivo
