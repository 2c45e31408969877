/*
 * Takes the sign-in page through its methods by mouse, keyboard and clipboard, and checks the
 * requests `cabinet` received against the state left in `app.settings`. The page is shown either
 * as the window's content or spawned over the window of a subscribed app, where it offers fewer
 * methods and closes itself after the sign-in. Failures and delays are set on `cabinet` and `host`
 * before the input that triggers a request.
 */
#include "app/ui/account/sign_in/sign_in_page.h"
#include "app/ui/kit/text_field.h"
#include "tests/app/ui/account/read_qr_code.h"
#include "tests/fakes/controller/test_app.h"
#include "tests/fakes/ui/kit/ui_driver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kivo {
namespace {

const QString kLogin = "POST auth/email/login";
const QString kVerify = "POST auth/email/code/verify";

class SignInScreen : public testing::Test, public TestApp {
protected:
    SignInScreen() { ui.window(); }

    void showAsContent()
    {
        start();
        ui.show(new ui::SignInPage(app));
    }

    // The page runs as a spawned task here, so it can end by itself while the test goes on.
    void showOverTheWindow()
    {
        startSubscribed();
        spawn(ui::showSignInPage(app));
        ui.settle();
    }

    // Types into whatever has the focus, so two calls in a row rely on the page moving the focus
    // to its next field. The second that passes covers replies without a delay.
    void enter(const QString& text)
    {
        ui.type(text);
        ui.key(Qt::Key_Return);
        ui.advance(1s);
    }

    QString title() { return ui.texts(ui.find("sign in title")).join(""); }
    QString textOf(const QString& field) { return ui.find<ui::TextField>(field)->text(); }

    UiDriver ui;
};

TEST_F(SignInScreen, APasswordIsMaskedSentOnceAndCanBeCorrectedByKeyboard)
{
    showAsContent();
    // Five seconds outlast the one in enter(), so the extra Return and the click on the button
    // below hit a login still under way. One request in all shows that both were ignored.
    cabinet.delay = 5s;
    // Refused once, so the corrected password gets through later.
    cabinet.reply(kLogin, 401, nullptr, 1);
    ui.click("method password");
    enter(FakeCabinet::kEmail);
    EXPECT_EQ(ui.focused(), "password");
    enter("secret");
    ui.key(Qt::Key_Return);
    ui.click("sign in submit");
    EXPECT_EQ(ui.find<ui::TextField>("password")->edit()->displayText(), "••••••");
    EXPECT_FALSE(ui.find("forgot password")->isEnabled());
    ui.advance(10s);
    EXPECT_EQ(cabinet.count(kLogin), 1);
    EXPECT_TRUE(ui.shows("Неверная почта или пароль"));
    // The error is already on screen when the language changes, so it has to be translated anew
    // and not kept as finished text.
    i18n::setUiLanguage(i18n::Language::en);
    ui.advance(1s);
    EXPECT_TRUE(ui.shows("Wrong email or password"));
    i18n::setUiLanguage(i18n::Language::ru);
    ui.advance(1s);

    cabinet.delay = {};
    ui.click("email");
    // Tab into the password selects what is there: typing replaces it, and the body holds
    // "better", not "secretbetter".
    ui.key(Qt::Key_Tab);
    enter("better");
    EXPECT_EQ(cabinet.bodies[kLogin], Json({{"email", FakeCabinet::kEmail}, {"password", "better"}}));
    EXPECT_TRUE(app.settings.signedIn());
}

TEST_F(SignInScreen, AtTheDeviceLimitRemovingADeviceLetsTheSignInGoOn)
{
    showAsContent();
    cabinet.addDevice("old");
    // The login itself is accepted; it is the host's 403 with this header that tells the page the
    // device limit is reached.
    host.status = 403;
    host.headers["x-hwid-max-devices-reached"] = "true";
    ui.click("method password");
    enter(FakeCabinet::kEmail);
    enter("secret");
    ui.click("swipe old");
    ui.advance(500ms);
    ui.click("remove old");
    EXPECT_FALSE(app.settings.signedIn());

    host.status = 200;
    host.headers.clear();
    // Escape does not give the sign-in up here: one removal is sent, the host now answers 200 and
    // the sign-in completes.
    ui.key(Qt::Key_Escape);
    ui.advance(2s);
    EXPECT_EQ(cabinet.count("DELETE subscription/devices/old"), 1);
    EXPECT_TRUE(app.settings.signedIn());
}

TEST_F(SignInScreen, TheSixthDigitOfACodeSignsInAndNothingElseCanBeEntered)
{
    showAsContent();
    cabinet.reply(kVerify, 401, nullptr, 1);
    ui.click("method code");
    enter(FakeCabinet::kEmail);
    EXPECT_TRUE(ui.shows("Отправить код ещё раз через"));
    EXPECT_FALSE(ui.find("resend code")->isEnabled());
    // The minute comes on top of the second already spent in enter(), which is enough for the
    // resend countdown to end.
    ui.advance(1min);
    EXPECT_TRUE(ui.find("resend code")->isEnabled());

    // The `x` is dropped, which leaves the five digits 12345, so Return sends nothing.
    enter("12x345");
    EXPECT_EQ(cabinet.count(kVerify), 0);
    // The 6 completes the code and sends it without Return. The 7 would be a seventh digit: it
    // neither enters the field nor sends anything again.
    for (const char* digit : {"6", "7"}) {
        ui.type(digit);
        ui.advance(1s);
    }
    EXPECT_EQ(cabinet.count(kVerify), 1);
    EXPECT_EQ(textOf("email code"), "123456");
    EXPECT_TRUE(ui.shows("Неверный или устаревший код."));

    // Blanks and the line break must go before the length is limited: the first six characters of
    // this text hold only four digits.
    QGuiApplication::clipboard()->setText(" 654 321\n");
    // Selecting all first lets the paste replace the six digits that already fill the field.
    ui.key(Qt::Key_A, Qt::ControlModifier);
    ui.key(Qt::Key_V, Qt::ControlModifier);
    ui.advance(1s);
    EXPECT_EQ(cabinet.bodies[kVerify]["code"], "654321");
    EXPECT_TRUE(app.settings.signedIn());
}

TEST_F(SignInScreen, FormsHandOnTheEmailAndOnlyARegistrationHandsOnThePassword)
{
    showAsContent();
    ui.click("method register");
    enter(FakeCabinet::kEmail);
    enter("long enough");
    EXPECT_EQ(title(), "Войти с паролем");
    EXPECT_TRUE(ui.shows("Мы отправили письмо на anna@example.test"));
    EXPECT_EQ(textOf("password"), "long enough");

    // Two steps back lead from the password form to the list of methods, where there is no further
    // way back.
    ui.key(Qt::Key_Escape);
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(title(), "Вход в KivoVPN");
    EXPECT_FALSE(ui.has("sign in back"));

    ui.click("method password");
    // Choosing a method again still finds the email filled in, but the password from the
    // registration is gone.
    EXPECT_EQ(textOf("email"), FakeCabinet::kEmail);
    EXPECT_EQ(textOf("password"), "");
}

TEST_F(SignInScreen, APastedLinkIsAppliedAndTheMethodsWaitForIt)
{
    showAsContent();
    ui.click("method invite");
    enter("hello");
    EXPECT_TRUE(ui.shows("Это не похоже на код приглашения"));

    // Keeps the link being applied while the next clicks arrive. Going back to the list works, but
    // the click on a method does nothing, so the title stays that of the list.
    host.delay = 3s;
    // The stored address has no line break, so the pasted text is trimmed on its way.
    QGuiApplication::clipboard()->setText(host.link() + '\n');
    ui.click("paste");
    ui.click("sign in submit");
    ui.click("sign in back");
    ui.click("method password");
    EXPECT_EQ(title(), "Вход в KivoVPN");
    ui.advance(10s);
    EXPECT_EQ(app.settings.subscriptionUrl, host.link());
}

TEST_F(SignInScreen, OverTheWindowTelegramShowsItsLinkAsAQrCodeAndTheSignInClosesThePage)
{
    showOverTheWindow();
    EXPECT_FALSE(ui.has("method invite") || ui.has("method link") || ui.has("method register"));
    ui.click("method google");
    ui.advance(1s);
    EXPECT_FALSE(ui.has("sign in qr"));
    ui.key(Qt::Key_Escape);

    ui.click("method telegram");
    ui.advance(1s);
    ui.click("wait open");
    ui.advance(1s);
    // One link from Google, one from starting Telegram and one more from "wait open". The QR code
    // has to hold the last of them.
    ASSERT_EQ(openedLinks().size(), 3);
    EXPECT_EQ(readQrCode(ui.window()), openedLinks().last());

    // No click follows: the page has to notice the confirmation itself within the five seconds.
    cabinet.confirmed = true;
    ui.advance(5s);
    EXPECT_TRUE(app.settings.signedIn());
    EXPECT_FALSE(ui.has("login card"));
}

TEST_F(SignInScreen, ClosingThePageWhileAStartIsUnderWayOpensNoBrowser)
{
    showOverTheWindow();
    // The start is answered after the page is gone. Ten seconds let that late reply arrive, and it
    // must not open a link.
    cabinet.delay = 3s;
    ui.click("method google");
    ui.key(Qt::Key_Escape);
    ui.advance(10s);
    EXPECT_FALSE(ui.has("login card"));
    EXPECT_TRUE(openedLinks().isEmpty());
}

}  // namespace
}  // namespace kivo
