/*
 * Pictures the sign-in page, the invite dialogs and the TV sign-in dialog, with their busy and
 * error states. The tests click through the views as a user would, and a reply set on
 * world.cabinet before a click decides where that click leads. Steps such as going back,
 * cancelling a wait or pressing Escape return to the place from which the next view opens, so
 * their order matters.
 */
#include "app/ui/account/invites/invites_dialog.h"
#include "app/ui/account/sign_in/sign_in_page.h"
#include "app/ui/account/tv/tv_sign_in_dialog.h"
#include "tests/fakes/ui/main/test_window.h"
#include "tests/shots/shoot.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(Shots, SignInForms)
{
    TestWindow world;
    UiDriver& ui = world.ui;
    world.start();
    shoot(ui, "sign-in-start");

    ui.click("method code");
    // type() names no field and relies on the one that has the focus, while fill() names its own.
    ui.type(FakeCabinet::kEmail);
    shoot(ui, "sign-in-code-request");
    ui.click("sign in submit");
    ui.advance(1s);
    ui.type("4071");
    shoot(ui, "sign-in-code-entry");

    ui.click("sign in back");
    ui.click("method register");
    ui.fill("password", "long enough");
    shoot(ui, "sign-in-register");
    ui.click("sign in submit");
    shoot(ui, "sign-in-letter-sent");
    // The delay must outlast a shoot(), which advances 1.8 s: the pictures then show the form
    // still busy, and the 5 s advanced after them bring the 401.
    world.cabinet.delay = 5s;
    world.cabinet.reply("POST auth/email/login", 401);
    ui.click("sign in submit");
    shoot(ui, "sign-in-password-busy");
    ui.advance(5s);
    shoot(ui, "sign-in-password-error");

    ui.click("sign in back");
    ui.click("method invite");
    ui.type("hello");
    ui.click("sign in submit");
    shoot(ui, "sign-in-invite-error");
    ui.click("sign in back");
    ui.click("method link");
    ui.fill("invite or link", "");
    shoot(ui, "sign-in-link");
}

TEST(Shots, SignInOverTheMainWindow)
{
    TestWindow world;
    UiDriver& ui = world.ui;
    world.startSubscribed();
    spawn(ui::showSignInPage(world.app));
    shoot(ui, "sign-in-pushed");
    ui.click("method telegram");
    shoot(ui, "sign-in-telegram");
    ui.click("wait cancel");
    ui.click("method google");
    shoot(ui, "sign-in-google");
    ui.click("wait cancel");
    // Set only after the first Google wait was shot and cancelled, so the same button leads to the
    // wait first and to the error now.
    world.cabinet.reply("POST auth/oauth/app/authorize/google", 404);
    ui.click("method google");
    shoot(ui, "sign-in-google-unavailable");
}

TEST(Shots, SignInInvitesAndTv)
{
    TestWindow world;
    UiDriver& ui = world.ui;
    world.startSignedIn();
    for (const auto& [kind, name] :
         {std::pair(InviteKind::iphone, "invites-iphone"), std::pair(InviteKind::referral, "invites-referral")}) {
        spawn(ui::showInvitesDialog(world.app, kind));
        shoot(ui, name);
        ui.key(Qt::Key_Escape);
    }
    spawn(ui::showInvitesDialog(world.app));
    shoot(ui, "invites-code");
    ui.click("invite share");
    shoot(ui, "invites-share");
    // Leaves the sharing view only; the invite dialog has to stay open for the next two shots.
    ui.key(Qt::Key_Escape);
    ui.advance(15min);
    shoot(ui, "invites-expired");
    world.cabinet.reply("POST app/invite", 429);
    ui.click("invite again");
    shoot(ui, "invites-error");
    ui.key(Qt::Key_Escape);

    spawn(ui::showTvSignInDialog(world.app));
    ui.settle();
    // The two codes differ only in the last character: the one ending in 0 leads to the error, the
    // one ending in h to the device.
    ui.type("abcd-efg0");
    ui.click("pair approve");
    shoot(ui, "tv-code-error");
    ui.fill("pair code", "abcd-efgh");
    ui.click("pair approve");
    shoot(ui, "tv-device");
    // The same button is pressed twice: the first press finds the device, this one approves it.
    ui.click("pair approve");
    shoot(ui, "tv-done");
    ui.click("pair close");

    emit world.channel.link("kivo://add/" + FakeSubscriptionHost::link("another"));
    shoot(ui, "link-replace");
}

}  // namespace
}  // namespace kivo
