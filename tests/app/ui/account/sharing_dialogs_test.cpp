/*
 * Runs the invite and TV sign-in dialogs in a window and checks what they show, what lands on the
 * clipboard, which links are opened and which requests reach `cabinet`. The fixture signs in
 * before each test. A test then starts a dialog with open() and moves time on with ui.advance(),
 * so replies and countdowns arrive at chosen moments. Replies and delays have to be set on
 * `cabinet` before the step that sends the request.
 */
#include "app/base/codecs.h"
#include "app/ui/account/invites/invites_dialog.h"
#include "app/ui/account/tv/tv_sign_in_dialog.h"
#include "tests/app/ui/account/read_qr_code.h"
#include "tests/fakes/controller/test_app.h"
#include "tests/fakes/ui/kit/ui_driver.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace kivo {
namespace {

const QString kApprove = "POST app/pair/approve";

class SharingDialogs : public testing::Test, public TestApp {
protected:
    SharingDialogs()
    {
        ui.window();
        startSignedIn();
    }

    // Spawns the dialog without waiting for its result, so the test can go on to click in it. The
    // half second lets undelayed replies arrive; with a longer `cabinet.delay` the dialog is still
    // loading on return.
    void open(Task<> dialog)
    {
        spawn(std::move(dialog));
        ui.advance(500ms);
    }

    static QString clipboard() { return QGuiApplication::clipboard()->text(); }

    /// Of the text drawn on `name`'s plain background: the strongest pixel against the background's.
    double contrastOf(const QString& name)
    {
        const QWidget* widget = ui.find(name);
        const QImage image = ui.window().grab().toImage();
        // Widget geometry is in logical pixels and the grab in device pixels, so origin and size
        // are both scaled before any pixel is read.
        const double scale = image.devicePixelRatio();
        const QRect box(widget->mapTo(&ui.window(), QPoint()) * scale, widget->size() * scale);
        const auto luminance = [](QColor color) {
            // Relative luminance as WCAG defines it: each sRGB channel is made linear before the
            // three are weighted.
            const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
        };
        // The top left pixel stands for the background, so no text may reach that corner.
        const double background = luminance(image.pixelColor(box.topLeft()));
        double strongest = background;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const double each = luminance(image.pixelColor(x, y));
                // Distance in either direction counts, so this works for light text on dark as
                // well as dark on light.
                if (std::abs(each - background) > std::abs(strongest - background))
                    strongest = each;
            }
        }
        // The WCAG contrast ratio: black on white gives 1.05 / 0.05 = 21, and text in the
        // background's own colour gives 1.
        return (std::max(strongest, background) + 0.05) / (std::min(strongest, background) + 0.05);
    }

    UiDriver ui;
};

TEST_F(SharingDialogs, AnInviteIsScannedCopiedAndSharedUntilItRunsOut)
{
    open(ui::showInvitesDialog(app));
    EXPECT_EQ(readQrCode(ui.window()), "https://example.test/invite/ABCDEFGH");

    ui.click("invite key");
    EXPECT_EQ(clipboard(), "ABCD-EFGH");
    EXPECT_TRUE(ui.shows("Скопировано"));
    ui.advance(13min + 55s);
    // The last digit is left out, so anything from 1:00 to 1:09 passes and the half second spent
    // in open() does no harm.
    EXPECT_TRUE(ui.shows("Код действует ещё 1:0"));

    ui.click("invite copy");
    const QString message = clipboard();
    // With a little over a minute left the message says 2 minutes: a minute that has begun counts
    // as a whole one.
    EXPECT_TRUE(message.endsWith("3. Введите код: ABCD-EFGH\n\nКод одноразовый и действует 2 мин."));
    for (const char* entry : {"menu telegram", "menu mail"}) {
        ui.click("invite share");
        EXPECT_EQ(ui.find(entry)->height(), 48);
        ui.click(entry);
        ui.advance(500ms);
    }
    ASSERT_EQ(openedLinks().size(), 2);
    // The message ends the link in percent-encoded form, so decoding must give back the copied
    // text, line breaks included.
    for (const QString& link : openedLinks())
        EXPECT_TRUE(percentDecode(link)->endsWith(message));

    ui.advance(2min);
    ui.click("invite key");
    // The clipboard still holds the message, so a click on a key that has run out copies nothing.
    EXPECT_EQ(clipboard(), message);
    EXPECT_TRUE(ui.shows("Срок кода вышел"));
    // 4.5 is the WCAG AA minimum for text of normal size.
    EXPECT_GE(contrastOf("invite status"), 4.5);
    EXPECT_FALSE(ui.has("invite share") || ui.has("invite copy"));
    ui.click("Новый код");
    ui.advance(500ms);
    EXPECT_TRUE(ui.has("invite share"));
    EXPECT_EQ(cabinet.count("POST app/invite"), 2);
}

TEST_F(SharingDialogs, LinksAreSharedWithTheirOwnWordsAndAFailureCanBeRetried)
{
    open(ui::showInvitesDialog(app, InviteKind::iphone));
    EXPECT_TRUE(ui.has("iphone warning"));
    EXPECT_TRUE(ui.shows("2. Добавьте в приложение подписку: " + host.link()));
    ui.key(Qt::Key_Escape);

    // The final 1 limits the empty answer to one request, so the retry finds a link. The failing
    // terms must not keep the message from being shown.
    cabinet.reply("GET referral", 200, Json::object(), 1);
    cabinet.reply("GET referral/terms", 500);
    open(ui::showInvitesDialog(app, InviteKind::referral));
    EXPECT_TRUE(ui.shows("У аккаунта нет реферальной ссылки"));
    ui.click("Повторить");
    ui.advance(500ms);
    EXPECT_TRUE(ui.shows("вы получите бонус и процент"));
    EXPECT_TRUE(ui.shows("1. Зарегистрируйся: https://example.test/r/anna"));
    EXPECT_FALSE(ui.has("iphone warning") || ui.has("Повторить"));
}

TEST_F(SharingDialogs, ATvIsShownFirstAndOnlyItsButtonLetsItIn)
{
    open(ui::showTvSignInDialog(app));
    // Eight characters, yet refused because of the `1`. Swapping it for `h` is enough, and the
    // request at the end carries ABCDEFGH, so lower case and the hyphen are accepted.
    ui.type("abcd-efg1");
    ui.key(Qt::Key_Return);
    EXPECT_TRUE(ui.shows("Код — восемь букв и цифр"));
    ui.key(Qt::Key_Backspace);
    ui.type("h");
    EXPECT_FALSE(ui.shows("Код — восемь букв и цифр"));

    // The first Return looks the TV up; the second comes when it is already on screen and must not
    // approve it.
    for (int press = 0; press < 2; ++press) {
        ui.key(Qt::Key_Return);
        ui.advance(500ms);
    }
    EXPECT_TRUE(ui.shows("Android TV 12 · код ABCD-EFGH"));
    EXPECT_EQ(cabinet.count(kApprove), 0);

    ui.click("Разрешить доступ");
    ui.advance(500ms);
    EXPECT_EQ(cabinet.bodies[kApprove]["code"], "ABCDEFGH");
    EXPECT_TRUE(ui.shows("Готово."));
    EXPECT_FALSE(ui.has("pair approve"));
}

TEST_F(SharingDialogs, ClosingInTheMiddleOfARequestKeepsTheSignIn)
{
    // Longer than the half second in open(), so both dialogs are closed with their requests still
    // under way.
    cabinet.delay = 2s;
    open(ui::showInvitesDialog(app));
    ui.key(Qt::Key_Escape);
    open(ui::showTvSignInDialog(app, "ABCDEFGH"));
    ui.click("pair close");
    ui.advance(30s);
    EXPECT_FALSE(ui.window().topLayer());
    // The stored refresh token must still be one the cabinet takes, even though nobody waited for
    // the dialogs' requests.
    EXPECT_TRUE(cabinet.accepts(app.settings.cabinetRefresh));
}

}  // namespace
}  // namespace kivo
