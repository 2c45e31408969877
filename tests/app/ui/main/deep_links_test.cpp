/*
 * Sends links of the kivo scheme to a whole window through a fake channel, and checks the
 * settings, the dialogs and the requests that the fake services have counted. open() delivers a
 * link and answer() presses a dialog's button; both then wait half a second of simulated time.
 * Each test ends with a search of the log for codes and tokens.
 */
#include "tests/fakes/base/captured_log.h"
#include "tests/fakes/ui/main/test_window.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

const QString kInvite = "kivo://invite/ABCD-EFGH";
const QString kPair = "kivo://pair/ABCD-EFGH";
const QString kRedeem = "POST app/invite/redeem";

class DeepLinks : public testing::Test, public TestWindow {
protected:
    // The search finds only tokens that start with "secret-" and codes that contain "ABCD", so a
    // new test has to name its own that way.
    ~DeepLinks() override { EXPECT_FALSE(log.contains("secret-") || log.contains("ABCD")); }

    void open(const QString& link)
    {
        emit channel.link(link);
        ui.advance(500ms);
    }

    void answer(const QString& button)
    {
        ui.click(button);
        ui.advance(500ms);
    }

    static QString adding(const QString& token) { return "kivo://add/" + FakeSubscriptionHost::link(token); }

    CapturedLog log;
};

TEST_F(DeepLinks, TheLastLinkBeforeTheStartIsHeldAndReplacesTheSignInPage)
{
    open(adding("secret-first"));
    open(adding("secret-second"));
    // This link carries no subscription and must not push out the one held. The single download
    // after the start shows that the first was dropped.
    open("KIVO://OPEN/");
    EXPECT_EQ(host.downloads(), 0);

    start();
    ui.advance(1s);
    EXPECT_EQ(app.settings.subscriptionUrl, host.link("secret-second"));
    EXPECT_EQ(host.downloads(), 1);
    EXPECT_FALSE(ui.has("login card") || root.topLayer());
}

TEST_F(DeepLinks, AnUnsuitableLinkGetsOneDialogAtATime)
{
    startSubscribed();
    const QString foreign = "kivo://add/https://evil.test/secret-token";
    open(foreign);
    answer("Понятно");
    open(foreign);
    EXPECT_FALSE(root.topLayer());

    // The repeat above came too soon to be shown. After 3 s the link gets its dialog again, and a
    // further repeat with that still open adds none.
    for (int time = 0; time < 2; ++time) {
        ui.advance(3s);
        open(foreign);
    }
    open(kPair);
    EXPECT_TRUE(ui.shows("войдите в него в этом приложении"));
    answer("Понятно");
    EXPECT_TRUE(ui.shows("Ссылка не подошла"));
    answer("Понятно");
    EXPECT_FALSE(root.topLayer());
    EXPECT_EQ(app.settings.subscriptionUrl, host.link());
}

TEST_F(DeepLinks, AnotherSubscriptionNeedsAYesAndSignsOutOnlyOnceItWorks)
{
    startSignedIn();
    open(adding("secret-token"));
    EXPECT_FALSE(root.topLayer());

    open(adding("secret-declined"));
    // Return must not accept: if it did, the address checked below would be the declined one.
    ui.key(Qt::Key_Return);
    ui.key(Qt::Key_Escape);
    host.status = 500;
    open(adding("secret-broken"));
    answer("Заменить");
    ASSERT_TRUE(clock.advanceUntil([&] { return ui.shows("Не удалось подключить подписку"); }));
    answer("Понятно");
    EXPECT_EQ(app.settings.subscriptionUrl, host.link());
    EXPECT_TRUE(app.settings.signedIn());

    host.status = 200;
    open(adding("secret-new"));
    EXPECT_TRUE(ui.shows("и выйдет из аккаунта"));
    answer("Заменить");
    EXPECT_EQ(app.settings.subscriptionUrl, host.link("secret-new"));
    EXPECT_FALSE(app.settings.signedIn());
    EXPECT_EQ(cabinet.count("POST auth/logout"), 1);
}

TEST_F(DeepLinks, AnInviteIsSpentOnlyWhenItIsWantedAndNeeded)
{
    startSubscribed();
    cabinet.answers["POST app/invite/check"] = {{"subscription", QString(64, u'a')}};
    const auto openInvite = [this] {
        // An invite repeated too soon could be ignored like the repeated link above, hence the
        // minute.
        ui.advance(1min);
        open(kInvite);
    };
    openInvite();
    answer("Отмена");
    EXPECT_EQ(cabinet.count(kRedeem), 0);
    openInvite();
    answer("Заменить");
    EXPECT_TRUE(app.settings.usesGrant());

    openInvite();
    EXPECT_TRUE(ui.shows("Подписка уже добавлена"));
    answer("Понятно");
    EXPECT_EQ(cabinet.count(kRedeem), 1);

    cabinet.reply("POST app/servers", 401, {{"detail", "Invalid grant"}}, 1);
    // The grant was refused, so the invite is needed again and is redeemed a second time.
    openInvite();
    answer("Понятно");
    EXPECT_EQ(cabinet.count(kRedeem), 2);
    EXPECT_FALSE(app.settings.grantUnknown);
}

TEST_F(DeepLinks, APairLinkShowsTheTvWithoutLettingItIn)
{
    startSignedIn();
    open(kPair);
    // Return on the open dialog must not count as consent.
    ui.key(Qt::Key_Return);
    ui.advance(1s);
    EXPECT_TRUE(ui.shows("BRAVIA"));
    EXPECT_EQ(cabinet.count("POST app/pair/approve"), 0);
}

}  // namespace
}  // namespace kivo
