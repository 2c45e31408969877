/*
 * Covers creating and sharing invites, and redeeming one, which swaps the account for a grant.
 * InvitesFlow is driven as a dialog, while redeeming goes straight to the grants service and is
 * judged by the stored settings, the status message and what the VPN was asked to do. The fake
 * cabinet can break off or refuse a set number of requests, which shows where the retries end and
 * what is left behind.
 */
#include "app/account/pages/invites_flow.h"
#include "tests/fakes/account/test_account.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

const QString kRedeem = "POST app/invite/redeem";
const QString kServers = "POST app/servers";

struct Inviting : TestAccount, testing::Test {
    Inviting() { cabinet.signIn(settings); }
    // Runs at the end of each test, while the log in the base still exists, and so guards all of
    // them against a grant or an invite code being logged.
    ~Inviting() override { EXPECT_FALSE(log.contains("secret") || log.contains(FakeCabinet::kInviteCode)); }

    // The code is given in small letters with a space, so each call also relies on its being
    // normalized. Settling afterwards lets follow-up work, such as a reconnect, take place before
    // the checks.
    bool redeem(const std::optional<QString>& fingerprint = {})
    {
        const bool applied = clock.await(services.grants.redeemInvite("abcd efgh", fingerprint));
        clock.settle();
        return applied;
    }
};

// With 3 seconds to live the dialog redraws at 1, 2 and 3 s, and by the third redraw it already
// counts as expired. The clock runs on to 10 s to show that no fourth one follows.
TEST_F(Inviting, TheCountdownRedrawsForTheLastTimeWhenTheInviteRunsOut)
{
    cabinet.answers["POST app/invite"]["expires_in"] = 3;
    InvitesFlow dialog(context, services.invites, InviteKind::subscription);
    clock.settle();
    QList<bool> redraws;
    QObject::connect(&dialog, &PageFlow::changed, [&] { redraws.append(dialog.expired()); });
    clock.advance(10s);
    EXPECT_EQ(redraws, QList({false, false, true}));

    cabinet.reply("POST app/invite", 429);
    dialog.createInvite();
    clock.settle();
    EXPECT_EQ(dialog.error(), "Вы можете создать не более 10 приглашений в час");
    EXPECT_FALSE(dialog.link());
}

// The bot's https link is preferred to the plain http one. The terms fail once without holding
// back the link; the second call then fetches the terms, but reuses the link until the account
// caches are cleared.
TEST_F(Inviting, TheReferralLinkIsAskedForOncePerAccountAndDoesNotNeedItsTerms)
{
    cabinet.answers["GET referral"] = {{"referral_link", "http://plain.test"},
                                       {"bot_referral_link", "https://bot.test"}};
    cabinet.reply("GET referral/terms", 500, nullptr, 1);
    InvitesFlow dialog(context, services.invites, InviteKind::referral);
    clock.settle();
    EXPECT_EQ(dialog.link(), "https://bot.test");
    EXPECT_FALSE(dialog.terms());

    dialog.createInvite();
    clock.settle();
    EXPECT_EQ(dialog.terms()->bonus, 150);
    EXPECT_EQ(cabinet.count("GET referral"), 1);

    services.account.clearAccountCaches();
    clock.await(services.invites.referralLink());
    EXPECT_EQ(cabinet.count("GET referral"), 2);
}

// An unescaped & would end the body and turn the rest of the text into a field of the mailto link,
// here cc. In the second link the address itself is escaped as well, so its ? does not mix with
// the outer query.
TEST_F(Inviting, ASharedTextIsEscapedAsAWhole)
{
    settings.subscriptionUrl = "https://s.test/?a";
    InvitesFlow dialog(context, services.invites, InviteKind::iphone);
    dialog.openMailShare("a b&cc=\"x\"\n");
    dialog.openTelegramShare("a&b");
    EXPECT_EQ(openedLinks().at(0), "mailto:?subject=KivoVPN&body=a%20b%26cc%3D%22x%22%0A");
    EXPECT_TRUE(openedLinks().at(1).endsWith("/share/url?url=https%3A%2F%2Fs.test%2F%3Fa&text=a%26b"));
}

TEST_F(Inviting, ARedeemedInviteReplacesTheAccountAndMovesTheConnection)
{
    // Taken before the redeem, which removes the token from the settings. Afterwards the cabinet
    // must no longer accept it.
    const auto token = settings.cabinetRefresh;
    vpn.current = VpnStatus::connected;
    // Two broken connections are survived by the third try, so the redeem still succeeds.
    cabinet.breakOff(kServers, 2);
    EXPECT_TRUE(redeem("print"));

    const SettingsValues stored = storedSettings();
    EXPECT_EQ(stored.subscriptionUrl, "kivo-grant:secret-grant");
    EXPECT_EQ(stored.grantFingerprintValue, "print");
    EXPECT_FALSE(stored.signedIn() || cabinet.accepts(token));
    EXPECT_NE(json::text(cabinet.bodies[kRedeem]["device_key"]), stored.deviceKey);
    EXPECT_EQ(servers.catalog.servers().size(), 3);
    EXPECT_EQ(vpn.asked, "reconnectElsewhere");
}

// The fingerprint of the link in use says that the grant leads to the same subscription, so the
// connect may go on. Without a fingerprint that cannot be known, and the connect is ended.
TEST_F(Inviting, OnlyAnotherSubscriptionEndsAConnectUnderWay)
{
    vpn.current = VpnStatus::connecting;
    EXPECT_TRUE(redeem(grantFingerprintOf(host.link())));
    EXPECT_EQ(vpn.asked, "");
    EXPECT_TRUE(redeem());
    EXPECT_EQ(vpn.asked, "disconnect");
}

// A code the cabinet does not know fails at once with its own text. A grant whose servers cannot
// be read is given up after three tries, and the old account stays signed in with a token that
// still works.
TEST_F(Inviting, AFailedRedeemLeavesTheAccountAndItsSubscription)
{
    cabinet.reply(kRedeem, 404, nullptr, 1);
    EXPECT_FALSE(redeem());
    EXPECT_TRUE(state.statusMessage()->startsWith("Код не подошёл или его срок вышел."));

    cabinet.reply(kServers, 500);
    EXPECT_FALSE(redeem());
    EXPECT_EQ(cabinet.count(kServers), 3);
    EXPECT_EQ(state.statusMessage(), "Сервер подписки ответил 500");
    EXPECT_FALSE(servers.subscription.subscriptionBusy() || settings.usesGrant());
    EXPECT_TRUE(cabinet.accepts(settings.cabinetRefresh));
}

// The first try breaks off, and the sign-out falls into the pause before the next one. The redeem
// must notice this and not write a subscription into settings that were just emptied.
TEST_F(Inviting, ASignOutBetweenTwoTriesEndsTheRedeem)
{
    cabinet.breakOff(kServers, 1);
    auto redeemed = services.grants.redeemInvite(FakeCabinet::kInviteCode);
    clock.advance(1s);
    clock.await(services.account.signOut());
    EXPECT_FALSE(clock.await(std::move(redeemed)));
    EXPECT_FALSE(settings.subscriptionUrl);
}

// The wait for a payment asks for the servers again and again. A 403 with this detail means that
// the grant has ended, so the subscription is dropped instead of being asked for once more.
TEST_F(Inviting, AGrantRevokedDuringAPaymentWaitSignsOut)
{
    redeem();
    cabinet.reply(kServers, 403, {{"detail", "Access revoked"}});
    services.accountWatch.startPaymentWait();
    clock.advance(11s);
    EXPECT_FALSE(settings.subscriptionUrl);
    EXPECT_TRUE(state.statusMessage()->startsWith("Доступ по приглашению больше не действует."));
}

}  // namespace
}  // namespace kivo
