/*
 * Takes the sign-in page through its ways in: password, registration, emailed code, Telegram,
 * Google, and a pasted invite or link. Each leads through the cabinet to an account and from there
 * to the subscription host, and a token reaches the stored settings after the subscription has
 * been had. The fixture owns the page and a replaceable dialog for the device limit, and counts
 * the signedIn signals. Tests press a handler and wait for it, or call it directly and move the
 * clock to stop midway.
 */
#include "app/account/pages/sign_in_flow.h"
#include "common/operator_profile.h"
#include "tests/fakes/account/test_account.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Stage = SignInFlow::Stage;

const QString kLogin = "POST auth/email/login";
const QString kRegister = "POST auth/email/register/standalone";
const QString kSendCode = "POST auth/email/code/request";
const QString kTelegram = "POST auth/deeplink/request";
const QString kTelegramPoll = "POST auth/deeplink/poll";
const QString kGoogle = "POST auth/oauth/app/authorize/google";

struct SignIn : TestAccount, testing::Test {
    // The spaces are deliberate: the address is trimmed before it is sent, while those in the
    // password belong to it and must arrive.
    SignIn()
    {
        page->fields = {.email = " anna@example.test ", .password = " secret pass "};
        QObject::connect(page.get(), &SignInFlow::signedIn, [this] { ++signIns; });
    }
    // The password and the poll token both contain this word, so each test also proves that
    // neither was logged.
    ~SignIn() override { EXPECT_FALSE(log.contains("secret")); }

    // Runs one handler to its end. The assertion returns from this helper alone, so after a
    // timeout the test goes on and its own checks fail as well.
    void press(void (SignInFlow::*handler)())
    {
        (*page.*handler)();
        ASSERT_TRUE(clock.advanceUntil([this] { return !page->busy(); }));
        clock.settle();
    }

    // A finished sign-in leaves no error, no pending account and no wait, and has signalled once.
    // The count covers the whole test, so an earlier attempt that signalled by mistake is noticed
    // too.
    void expectSignedIn()
    {
        EXPECT_EQ(page->error(), "");
        EXPECT_EQ(signIns, 1);
        EXPECT_EQ(servers.catalog.servers().size(), 3);
        EXPECT_TRUE(cabinet.accepts(storedSettings().cabinetRefresh));
        EXPECT_FALSE(services.account.pendingAccount() || page->wait());
    }

    // The limit comes from the subscription host and not from the cabinet: a 403 with this header.
    // Without the header the same status is an ordinary refusal.
    void reachDeviceLimit()
    {
        host.status = 403;
        host.headers["x-hwid-max-devices-reached"] = "true";
    }

    // Removes the device through the real service, which at this point has to work for an account
    // that is still pending, and then lets the host answer normally. Returning true tells the flow
    // to try again.
    Task<bool> freeAPlace()
    {
        co_await services.devices.removeDevice("old");
        host.status = 200;
        host.headers.clear();
        co_return true;
    }

    // By default the user declines. The page looks this member up at the moment of the call, so a
    // test may replace it after the page was built; it is declared before the page and so outlives
    // it.
    SignInFlow::DeviceLimitDialog dialog = []() -> Task<bool> { co_return false; };
    std::unique_ptr<SignInFlow> page =
        std::make_unique<SignInFlow>(context, services.cabinetClient, services.account, servers.subscription,
                                     services.grants, [this] { return dialog(); });
    int signIns = 0;
};

// The second call comes while the first is still running and has to be ignored, which the count of
// 1 confirms. Once signed in, the page no longer holds the password.
TEST_F(SignIn, APasswordIsSentOnceAsTypedAndThenForgotten)
{
    page->signInWithPassword();
    press(&SignInFlow::signInWithPassword);
    expectSignedIn();
    EXPECT_EQ(cabinet.count(kLogin), 1);
    EXPECT_EQ(cabinet.bodies[kLogin], Json({{"email", "anna@example.test"}, {"password", " secret pass "}}));
    EXPECT_EQ(page->fields.password, "");
}

// Each reply is given once and in place of the usual one, so the cases do not disturb each other.
// The last two show that the Google address needs both the right host and https; neither of them
// is opened.
TEST_F(SignIn, EachRefusalShowsItsTextAndLeavesNobodySignedIn)
{
    const auto said = [](const char* detail) { return Json{{"detail", detail}}; };
    const auto password = &SignInFlow::signInWithPassword;
    const auto registration = &SignInFlow::registerAccount;
    const char* unreadable = "Кабинет прислал непонятный ответ";
    const auto google = [](const QString& url) { return Json{{"poll_token", "t"}, {"authorize_url", url}}; };
    const std::tuple<void (SignInFlow::*)(), QString, int, Json, const char*> cases[] = {
        {password, kLogin, 401, said("x"), "Неверная почта или пароль"},
        {password, kLogin, 400, said("Banned"), "Не удалось войти по почте: Banned"},
        {password, kLogin, 200, {{"access_token", "a"}}, unreadable},
        {password, "GET subscription", 200, {{"has_subscription", false}}, "У этого аккаунта нет подписки."},
        {registration, kRegister, 409, said("Email already registered"), "Эта почта уже зарегистрирована"},
        {registration, kRegister, 422, said("x"), "Проверьте адрес почты и пароль"},
        {registration, kRegister, 429, said("x"), "Слишком много попыток."},
        {&SignInFlow::requestPasswordReset, "POST auth/password/forgot", 403, {}, "Вход по почте в личном"},
        {&SignInFlow::requestSignInCode, kSendCode, 422, {}, "Проверьте адрес почты."},
        {&SignInFlow::signInWithGoogle, kGoogle, 200, google("https://evil.test/"), unreadable},
        {&SignInFlow::signInWithGoogle, kGoogle, 200, google(QString("http://") + operator_profile::kOauthHost),
         unreadable},
    };
    for (const auto& [handler, endpoint, status, body, text] : cases) {
        cabinet.reply(endpoint, status, body, 1);
        press(handler);
        // Compares as many characters as the expected text has, so a case may name just the
        // beginning of a longer message.
        EXPECT_EQ(page->error().left(QString(text).size()), text) << body;
        EXPECT_FALSE(settings.signedIn());
    }
    EXPECT_TRUE(openedLinks().isEmpty());
}

// An answer that says nothing about verification means that a letter was sent, so no login is
// tried. Only an explicit false lets the registration go straight on to signing in.
TEST_F(SignIn, RegistrationWaitsForTheLetterUnlessTheCabinetSaysNoneIsNeeded)
{
    cabinet.answers[kRegister] = Json::object();
    press(&SignInFlow::registerAccount);
    EXPECT_EQ(page->stage(), Stage::password);
    EXPECT_TRUE(page->notice().startsWith("Мы отправили письмо на anna@example.test."));
    EXPECT_EQ(cabinet.count(kLogin), 0);

    cabinet.answers[kRegister] = {{"requires_verification", false}};
    press(&SignInFlow::registerAccount);
    expectSignedIn();
}

TEST_F(SignIn, SigningInAfterTheLetterClearsItsNoteAtOnce)
{
    cabinet.answers[kRegister] = Json::object();
    press(&SignInFlow::registerAccount);
    cabinet.reply(kLogin, 401, Json::object(), 1);
    // Called directly, without waiting, to see the page while it is busy: the old notice has to
    // vanish before the answer arrives.
    page->signInWithPassword();
    EXPECT_TRUE(page->busy());
    EXPECT_EQ(page->notice(), "");
    // The attempt above is still running, so this press adds no second login and mainly waits for
    // the first. The 401 is given once; another login would have succeeded and left no error.
    press(&SignInFlow::signInWithPassword);
    EXPECT_EQ(page->error(), "Неверная почта или пароль");
    EXPECT_EQ(page->notice(), "");
}

// Half a second before the minute is over the countdown is rounded up and shows 1, and a press
// sends nothing. The countdown belongs to the address, so another one may be asked for at once.
TEST_F(SignIn, ACodeIsSentAgainOnlyAfterItsCountdownOrToAnotherAddress)
{
    press(&SignInFlow::requestSignInCode);
    clock.advance(59500ms);
    EXPECT_EQ(page->codeResendSecondsLeft(), 1);
    press(&SignInFlow::requestSignInCode);
    EXPECT_EQ(cabinet.count(kSendCode), 1);
    page->fields.email = "other@example.test";
    press(&SignInFlow::requestSignInCode);

    // Five digits do not sign in; with the sixth the code goes to the address entered last.
    for (const char* code : {"12345", "123456"}) {
        page->fields.code = code;
        press(&SignInFlow::signInWithCode);
    }
    expectSignedIn();
    EXPECT_EQ(cabinet.bodies["POST auth/email/code/verify"],
              Json({{"email", "other@example.test"}, {"code", "123456"}}));
}

// Without codes by email the page switches to the password form and says why. Without Google it
// opens the cabinet's page in the browser instead.
TEST_F(SignIn, AMethodThatIsNotOfferedLeadsToAnother)
{
    cabinet.reply(kSendCode, 404);
    press(&SignInFlow::requestSignInCode);
    EXPECT_EQ(page->stage(), Stage::password);
    EXPECT_EQ(page->error(), "Вход по коду сейчас недоступен. Войдите с паролем.");

    cabinet.reply(kGoogle, 503);
    press(&SignInFlow::signInWithGoogle);
    EXPECT_EQ(openedLinks(), QStringList{QString("https://%1/").arg(operator_profile::kCabinetHost)});
}

// Polls are two seconds apart, so by 11 s there have been five, the first three of them broken
// off. The sixth, after the confirmation, signs in.
TEST_F(SignIn, AConfirmationInTelegramIsAwaitedThroughLostConnections)
{
    cabinet.breakOff(kTelegramPoll, 3);
    page->signInWithTelegram();
    clock.advance(11s);
    const QString link =
        QString("https://%1/kivo_bot?start=webauth_secret-poll").arg(operator_profile::kMessengerHosts[0]);
    EXPECT_EQ(openedLinks(), QStringList{link});
    EXPECT_EQ(page->wait()->link, link);

    cabinet.confirmed = true;
    clock.advance(2s);
    expectSignedIn();
    EXPECT_EQ(cabinet.count(kTelegramPoll), 6);
}

// The time to live arrives as text and is read as 6 seconds, which leaves room for polls at 2, 4
// and 6 s.
TEST_F(SignIn, TheWaitEndsWithItsTimeToLive)
{
    cabinet.answers[kTelegram]["expires_in"] = "6";
    press(&SignInFlow::signInWithTelegram);
    EXPECT_EQ(page->error(), "Время на подтверждение вышло. Попробуйте ещё раз.");
    EXPECT_EQ(cabinet.count(kTelegramPoll), 3);
    EXPECT_FALSE(page->wait());
}

// The Telegram request is answered at 1 s and the first poll leaves at 3 s, so at 3.5 s its 410 is
// still on the way. It arrives when the Google attempt has begun, and must neither end that
// attempt nor show an error on it.
TEST_F(SignIn, AnAttemptThatWasGivenUpDoesNotDisturbTheNext)
{
    cabinet.delay = 1s;
    cabinet.reply(kTelegramPoll, 410);
    page->signInWithTelegram();
    clock.advance(3500ms);
    page->leaveSignInWait();
    page->signInWithGoogle();
    clock.advance(10s);
    EXPECT_TRUE(page->busy() && !page->wait()->telegram);
    EXPECT_EQ(page->error(), "");

    cabinet.confirmed = true;
    clock.advance(20s);
    expectSignedIn();
}

// The answer with the address to open arrives after the page is gone, and must not send the user
// to a browser any more.
TEST_F(SignIn, APageThatClosesMidwayOpensNothing)
{
    cabinet.delay = 1s;
    page->signInWithGoogle();
    page.reset();
    clock.advance(10s);
    EXPECT_TRUE(openedLinks().isEmpty());
}

// The whole way round: the host refuses, the dialog removes the old device, and the same sign-in
// goes on without the password being entered again.
TEST_F(SignIn, ASignInStoppedByTheDeviceLimitCanFreeAPlaceAndGoOn)
{
    cabinet.addDevice("old");
    reachDeviceLimit();
    dialog = [this] { return freeAPlace(); };
    press(&SignInFlow::signInWithPassword);
    expectSignedIn();
}

// The exception is a plain std::runtime_error and not one of the cabinet's errors. Even then the
// page must stop being busy and end its wait, and the reason goes to the log.
TEST_F(SignIn, AnyFailureAfterAConfirmationEndsTheWait)
{
    reachDeviceLimit();
    dialog = []() -> Task<bool> {
        co_await delay(0ms);
        throw std::runtime_error("the dialog broke");
    };
    cabinet.confirmed = true;
    page->signInWithTelegram();
    clock.advance(5s);
    EXPECT_FALSE(page->busy() || page->wait());
    EXPECT_TRUE(log.contains("the dialog broke"));
}

TEST_F(SignIn, ASubscriptionThatCannotBeHadStoresNoToken)
{
    reachDeviceLimit();
    press(&SignInFlow::signInWithPassword);
    EXPECT_TRUE(page->error().startsWith("Достигнут лимит устройств"));
    // The token that was obtained is kept apart as a pending account, so the device list can be
    // read and the cabinet still accepts it, while the stored settings remain signed out.
    clock.await(services.devices.devicesList());
    EXPECT_TRUE(cabinet.accepts(services.account.pendingAccount()->refreshToken));
    EXPECT_FALSE(storedSettings().signedIn());

    // The status stays 403 but no longer names the device limit, so the retry fails for another
    // reason. The pending account is then given up, and nothing of it remains.
    host.headers.clear();
    EXPECT_FALSE(clock.await(services.account.retryPendingSignIn()));
    EXPECT_FALSE(services.account.pendingAccount() || storedSettings().signedIn() || settings.account);
}

TEST_F(SignIn, ALinkThatOvertakesTheSignInEndsItButASecondSignInStays)
{
    // Five seconds at the host keep the sign-in between its two halves: the settings in memory are
    // already signed in, but the subscription is not there yet. The redeem starts in that gap.
    host.delay = 5s;
    cabinet.reply("POST app/invite/redeem", 404);
    page->signInWithPassword();
    ASSERT_TRUE(clock.advanceUntil([this] { return settings.signedIn(); }));
    spawn(services.grants.redeemInvite(FakeCabinet::kInviteCode));
    ASSERT_TRUE(clock.advanceUntil([this] { return !page->busy(); }));
    // The redeem itself fails with 404, yet the sign-in it overtook is ended all the same: no
    // token is stored and signedIn is not emitted.
    EXPECT_FALSE(storedSettings().signedIn() || settings.account);
    EXPECT_EQ(signIns, 0);

    page->fields.password = "secret pass";
    page->signInWithPassword();
    ASSERT_TRUE(clock.advanceUntil([this] { return settings.signedIn(); }));
    // The same account is applied a second time while the first run is still loading. Unlike the
    // invite, this must not undo the sign-in, so both the token and the subscription are there at
    // the end.
    spawn(services.account.applyAccountSession(*settings.account));
    clock.advance(20s);
    EXPECT_TRUE(storedSettings().signedIn());
    EXPECT_EQ(settings.subscriptionUrl, host.link());
}

// One input is sorted by its form: plain words are refused with a text of their own, the link that
// ends in a code is redeemed as an invite, and the subscription link then takes the place of that
// grant.
TEST_F(SignIn, OneFieldTakesBothAnInviteAndALink)
{
    const auto submit = [this](const QString& text) {
        page->pasteCode(text);
        page->submitLink();
        clock.advance(1s);
    };
    submit("hello");
    EXPECT_EQ(page->linkError(), "Это не похоже на код приглашения");
    submit(" https://x.test/invite/abcd-efgh\n");
    EXPECT_TRUE(settings.usesGrant());
    submit(host.link());
    EXPECT_EQ(settings.subscriptionUrl, host.link());
}

}  // namespace
}  // namespace kivo
