/*
 * Covers adding an email address or Telegram to a signed-in account, including the merge offered
 * when the Telegram belongs to another one. The email form is judged by its step and the errors
 * under its fields. The Telegram dialog is built from a started link, polls the cabinet for the
 * state, and hands its last message over through closed, which the fixture keeps in result. Since
 * each poll waits for its turn, a test has to advance the clock after opening the dialog.
 */
#include "app/account/pages/email_link_flow.h"
#include "app/account/pages/telegram_link_flow.h"
#include "tests/fakes/account/test_account.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Step = EmailLinkFlow::Step;

const QString kLinkEmail = "POST auth/email/register";
const QString kStart = "POST app/telegram/link";
const QString kStatus = "POST app/telegram/link/status";
const QString kMerge = "POST auth/merge/m1";

struct Linking : TestAccount, testing::Test {
    Linking() { cabinet.signIn(settings); }
    ~Linking() override { EXPECT_FALSE(log.contains("secret")); }

    // The result of the previous dialog is cleared and the dialog itself replaced, so a test may
    // call this in a loop. value() throws when no link could be started, which fails the test here
    // instead of later.
    void openDialog()
    {
        result.reset();
        dialog.emplace(services.telegramLinking, clock.await(services.telegramLinking.startTelegramLink()).value());
        QObject::connect(&*dialog, &TelegramLinkFlow::closed, [this](const QString& message) { result = message; });
    }

    // Three seconds are enough for the first poll, after which the dialog holds the offer and its
    // token.
    void offerMerge()
    {
        cabinet.answers[kStatus] = {{"state", "merge"}, {"merge_token", "m1"}};
        openDialog();
        clock.advance(3s);
    }

    std::optional<TelegramLinkFlow> dialog;
    std::optional<QString> result;
};

// The pending address is kept in the settings, so a form opened later still shows it. A refusal to
// resend because the address is already verified counts as the confirmation, and the pending
// address becomes the account's own.
TEST_F(Linking, AnAddressIsPendingUntilTheCabinetCallsItConfirmed)
{
    EmailLinkFlow form(settings, services.emailLinking);
    form.linkEmail(" new@x.test ", "secret-8");
    clock.settle();
    EXPECT_EQ(form.step(), Step::sent);

    EmailLinkFlow reopened(settings, services.emailLinking);
    EXPECT_EQ(reopened.shownEmail(), "new@x.test");
    cabinet.reply("POST auth/email/resend", 400, {{"detail", "Email is already verified"}});
    reopened.resendEmailConfirmation();
    clock.settle();
    EXPECT_EQ(reopened.step(), Step::linked);
    EXPECT_EQ(settings.account->email, "new@x.test");
    EXPECT_FALSE(settings.account->pendingEmail);
}

// Both checks happen before a request: new@x lacks a full domain, and seven characters are one too
// few.
TEST_F(Linking, WhatIsWrongWithAnAddressOrAPasswordStandsUnderItsField)
{
    EmailLinkFlow form(settings, services.emailLinking);
    form.linkEmail("new@x", "secret-8");
    EXPECT_EQ(form.emailError(), "Проверьте адрес почты");
    form.linkEmail("new@x.test", "1234567");
    // Adding the two errors proves that the first is gone: the sum equals the password text just
    // when the email error is empty.
    EXPECT_EQ(form.emailError() + form.passwordError(), "В пароле должно быть не меньше 8 символов");
    EXPECT_TRUE(cabinet.asked.isEmpty());

    // The two 403 answers are told apart by their detail. For a 400 the detail is shown to the
    // user behind a fixed beginning.
    const std::tuple<int, const char*, QString> cases[] = {
        {403, "You already have a verified email", "К аккаунту уже привязана подтверждённая почта"},
        {403, "No", "Эту почту нельзя привязать к аккаунту"},
        {400, "No", "Не удалось привязать почту: No"},
    };
    for (const auto& [status, detail, text] : cases) {
        cabinet.reply(kLinkEmail, status, {{"detail", detail}});
        form.linkEmail("new@x.test", "secret-8");
        clock.settle();
        EXPECT_EQ(form.passwordError(), text);
    }

    // Status 200 is not yet success: with merge_required the address belongs to another account,
    // so it must not be kept as pending.
    cabinet.reply(kLinkEmail, 200, {{"merge_required", true}});
    form.linkEmail("new@x.test", "secret-8");
    clock.settle();
    EXPECT_EQ(form.step(), Step::otherAccount);
    EXPECT_FALSE(settings.account->pendingEmail);
}

// The interval of 1 asks for a faster pace than the flow allows: five polls in ten seconds are one
// every two seconds. Two of them break off without ending the wait, and all of them share the
// access token of one refresh.
TEST_F(Linking, PollingKeepsItsAccessTokenAndOutlastsFailures)
{
    cabinet.answers[kStart]["interval"] = 1;
    cabinet.breakOff(kStatus, 2);
    openDialog();
    clock.advance(10s);
    EXPECT_EQ(cabinet.count(kStatus), 5);
    EXPECT_EQ(cabinet.count("POST auth/refresh"), 1);

    // The poll gets through although its token has expired, and the account is marked as linked
    // from the poll's own answer, since reading the account fails.
    cabinet.expireAccessTokens();
    cabinet.answers[kStatus] = {{"state", "linked"}};
    cabinet.reply("GET auth/me", 500);
    clock.advance(2s);
    EXPECT_EQ(result, "Telegram привязан");
    EXPECT_EQ(settings.account->telegramLinked, true);
}

// A merge without its token ends as a plain failure. An unknown state does not end the poll, which
// goes on until the link runs out, so the clock may have to run for up to 11 minutes.
TEST_F(Linking, EachEndOfThePollClosesTheDialogWithItsText)
{
    const std::tuple<int, Json, QString> cases[] = {
        {200, {{"state", "declined"}}, "Привязку отменили в Telegram"},
        {200, {{"state", "failed"}, {"reason", "blocked"}}, "Этот Telegram заблокирован в сервисе"},
        {200, {{"state", "merge"}}, "Не удалось привязать Telegram. Попробуйте ещё раз"},
        {200, {{"state", "unheard of"}}, LinkExpiredError().text()},
        {404, nullptr, LinkExpiredError().text()},
        {401, nullptr, SignInExpiredError().text()},
    };
    for (const auto& [status, body, text] : cases) {
        cabinet.reply(kStatus, status, body);
        openDialog();
        clock.advanceUntil([this] { return result.has_value(); }, 11min);
        EXPECT_EQ(result, text);
    }
}

// A link to a foreign host counts as an unreadable answer. A 503 gives no link and opens the
// accounts page of the cabinet instead, and the list of opened links shows that nothing else was
// opened.
TEST_F(Linking, OnlyTheMessengersOwnLinkIsOpenedAndWithoutTheBotTheCabinetsPage)
{
    cabinet.answers[kStart]["link"] = "https://evil.test/bot";
    EXPECT_THROW(clock.await(services.telegramLinking.startTelegramLink()), UnreadableAnswerError);
    cabinet.reply(kStart, 409);
    EXPECT_THROW(clock.await(services.telegramLinking.startTelegramLink()), TelegramAlreadyLinkedError);
    cabinet.reply(kStart, 503);
    EXPECT_FALSE(clock.await(services.telegramLinking.startTelegramLink()));
    EXPECT_EQ(openedLinks(), QStringList{cabinetPage() + "profile/accounts"});
}

// The offer suggests account 2 and the user picks 1. The 409 is given once, so the second try
// succeeds, and its body shows that the choice outlived the refusal.
TEST_F(Linking, AMergeThatIsRefusedCanBeTriedAgain)
{
    offerMerge();
    EXPECT_EQ(dialog->keepFrom(), 2);
    dialog->chooseAccount(1);
    cabinet.reply(kMerge, 409, nullptr, 1);
    dialog->mergeAccounts();
    // Called while the merge is still running, when it can no longer be taken back, so it must not
    // close the dialog.
    dialog->cancel();
    clock.settle();
    EXPECT_TRUE(dialog->error().startsWith("Объединить пока нельзя"));
    EXPECT_FALSE(result);

    dialog->mergeAccounts();
    clock.settle();
    EXPECT_EQ(result, "Аккаунты объединены, Telegram привязан");
    EXPECT_EQ(cabinet.bodies[kMerge], Json({{"keep_subscription_from", 1}}));
}

// The merge brings a new token, which has to be stored before anything else can fail. The 502 that
// follows therefore changes neither the message nor the sign-in.
TEST_F(Linking, AMergeKeepsItsTokenEvenWhenTheAccountCannotBeReadAfterwards)
{
    offerMerge();
    cabinet.reply("GET subscription", 502);
    dialog->mergeAccounts();
    clock.settle();
    EXPECT_EQ(result, "Аккаунты объединены, Telegram привязан");
    EXPECT_TRUE(cabinet.accepts(storedSettings().cabinetRefresh));
    EXPECT_EQ(settings.account->telegramLinked, true);
    EXPECT_EQ(cabinet.count("GET subscription"), 2);
}

}  // namespace
}  // namespace kivo
