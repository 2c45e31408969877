/*
 * Checks the account card, the renewal banner, the account page and the device and merge texts,
 * partly by calling the functions that work out a tile's contents and partly by drawing the
 * widgets in a test window. The widget tests follow one path: prepare the subscription or account
 * on the fake app, show the widget, move the fake clock, then read texts, geometry or pixels back
 * through the driver. Settings changed directly under a shown widget are followed by a state
 * notification. The interface language outlives a test, so the tests that switch it to English put
 * Russian back.
 */
#include "app/ui/account/devices/devices_page.h"
#include "app/ui/account/linking/merge_option_card.h"
#include "app/ui/account/overview/account_menu.h"
#include "app/ui/account/overview/account_page.h"
#include "app/ui/account/overview/account_stats.h"
#include "app/ui/account/overview/renew_banner.h"
#include "app/ui/kit/kit.h"
#include "tests/fakes/controller/test_app.h"
#include "tests/fakes/ui/kit/paint_counter.h"
#include "tests/fakes/ui/kit/ui_driver.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// 64 bits wide because the products need it: 95 * kGb is about 1.02e11, far beyond a 32-bit
// integer.
constexpr qint64 kGb = qint64(1) << 30;
namespace color = ui::color;

/// The first descendant of that class, which need not be a QObject of its own.
template <class W>
const QWidget* descendant(const QWidget* parent)
{
    // The search covers the whole subtree, so a widget nested inside several others is found too.
    for (const QWidget* child : parent->findChildren<QWidget*>()) {
        if (dynamic_cast<const W*>(child))
            return child;
    }
    // Throwing fails the test at once, so callers can use the result without checking it for null.
    throw std::runtime_error("no such descendant");
}

// Noon in the machine's own time zone, so a date printed in local time is the day asked for, with
// hours to spare on both sides.
Time localNoon(int year, int month, int day)
{
    return timeFromEpoch(QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch());
}

class AccountOverview : public testing::Test, public TestApp {
protected:
    AccountOverview() { ui.window(); }

    /// The subscription ends after `left`; none is a subscription without an end.
    void endIn(std::optional<Duration> left)
    {
        // Removing the header first means an end set by an earlier call can't linger when `left`
        // is empty.
        host.headers.remove("subscription-userinfo");
        if (left) {
            // The header carries whole seconds, so the division drops up to 999 ms and the
            // subscription may end that much sooner than asked. Tests that look at seconds have to
            // allow for this.
            host.headers["subscription-userinfo"] =
                QString("upload=0; download=0; total=0; expire=%1").arg(epochMilliseconds(now() + *left) / 1000);
        }
        // Before there is a subscription, only the header is prepared, for the start that follows.
        // Afterwards the forced refresh is awaited, so the new end is in place before a test reads
        // the widgets.
        if (app.settings.subscriptionUrl)
            clock.await(app.servers.subscription.refreshSubscription({.force = true}));
        ui.settle();
    }

    // The bar between the texts lets a test check where one label ends and the next begins, as
    // well as their order.
    QString textOf(const QString& name) { return ui.texts(ui.find(name)).join('|'); }

    // Takes window coordinates. They match the image's pixels only at a display scale of 1, since
    // a grabbed pixmap is measured in device pixels.
    QColor colorAt(QPoint point) { return ui.window().grab().toImage().pixelColor(point); }

    // Members are destroyed before base classes, so the driver goes away while the TestApp its
    // widgets refer to still exists.
    UiDriver ui;
};

TEST_F(AccountOverview, TermTileColoursAndDividesWhatIsLeft)
{
    const Time now = FakeClock::kStart;
    // The bar's scale grows with the time left: 10 days fill 10/30 of thirty parts, 75 days fill
    // 75/91.25 of three, 400 days fill 400/730 of two. The rows given in hours divide by 720,
    // which is 30 days. Days are rounded down, so 3 days 23 hours reads as 3 and is already in the
    // error colour, while 4 days 1 hour still has the warning colour. Only under a day does the
    // value itself change colour.
    const struct {
        std::optional<Duration> left;
        QString value;
        QColor barColor, valueColor;
        double fraction;
        qint64 segments;
    } rows[] = {
        {{}, "без срока", color::kSuccess, color::kText, 1, 1},
        {10 * 24h, "10 дней", color::kSuccess, color::kText, 1 / 3.0, 30},
        {75 * 24h, "75 дней", color::kSuccess, color::kText, 75 / 91.25, 3},
        {400 * 24h, "400 дней", color::kSuccess, color::kText, 400 / 730.0, 2},
        {7 * 24h + 1h, "7 дней", color::kWarning, color::kText, (7 * 24 + 1) / 720.0, 30},
        {4 * 24h + 1h, "4 дня", color::kWarning, color::kText, (4 * 24 + 1) / 720.0, 30},
        {3 * 24h + 23h, "3 дня", color::kError, color::kText, (3 * 24 + 23) / 720.0, 30},
        {5h, "05:00:00", color::kError, color::kError, 5 / 720.0, 30},
        {-1s, "истекла", color::kError, color::kError, 0, 30},
    };
    for (const auto& row : rows) {
        const auto stat = ui::termStat(row.left ? std::optional(now + *row.left) : std::nullopt, now);
        EXPECT_EQ(stat.value, row.value);
        EXPECT_EQ(stat.bar.color, row.barColor) << row.value.toStdString();
        EXPECT_EQ(stat.valueColor, row.valueColor) << row.value.toStdString();
        // The expected fractions lie between 0 and 1, so -1 makes a bar without progress fail in
        // any row.
        EXPECT_NEAR(stat.bar.progress.value_or(-1), row.fraction, 1e-9) << row.value.toStdString();
        EXPECT_EQ(stat.bar.segments, row.segments) << row.value.toStdString();
    }
    EXPECT_EQ(ui::termStat(std::nullopt, now).summary, "Подписка без срока");
    EXPECT_EQ(ui::termStat(localNoon(2025, 8, 1), now).summary, "Действует до 01.08.2025");
}

TEST_F(AccountOverview, TrafficAndDeviceTilesShowTheirLimits)
{
    const auto traffic = [](std::optional<qint64> used, std::optional<qint64> total, std::optional<Time> refill = {}) {
        return ui::trafficStat({.refillDate = refill, .used = used, .total = total});
    };
    // 95 of 100 is enough for the error colour, although 5 GB are still left.
    const auto limited = traffic(95 * kGb, 100 * kGb);
    EXPECT_EQ(limited.value, "95,0 / 100,0 ГБ");
    EXPECT_EQ(limited.bar.color, color::kError);
    EXPECT_EQ(limited.summary, "Осталось 5,0 ГБ");
    EXPECT_EQ(traffic(80 * kGb, 100 * kGb, localNoon(2025, 7, 1)).summary, "Осталось 20,0 ГБ, сброс 01.07");
    // Use beyond the limit leaves 0, not 100 - 110 = -10.
    EXPECT_EQ(traffic(110 * kGb, 100 * kGb).summary, "Осталось 0,0 ГБ");

    // Without a total there is nothing to measure against: the amount is still shown, the suffix
    // carries the infinity sign and the bar stays at 0.
    const auto unlimited = traffic(qint64(12.3 * double(kGb)), {});
    EXPECT_EQ(unlimited.value + unlimited.suffix, "12,3 ГБ / ∞");
    EXPECT_EQ(unlimited.bar.progress, 0.0);
    EXPECT_EQ(unlimited.summary, "Без ограничений");
    // Unknown use is shown as a dash, so it can't be mistaken for 0 GB used.
    EXPECT_EQ(traffic({}, {}).value + traffic({}, {}).suffix, "—");
    // Both the unit and the decimal separator follow the language. The check below is an EXPECT,
    // so a mismatch still reaches the line that restores Russian.
    i18n::setUiLanguage(i18n::Language::en);
    EXPECT_EQ(traffic(95 * kGb, 100 * kGb).value, "95.0 / 100.0 GB");
    i18n::setUiLanguage(i18n::Language::ru);

    // A limit of 0 is treated like no limit: the count stands alone and the bar is full, with one
    // part for each device. With no devices the bar is empty but keeps one part. With a limit the
    // parts equal the limit, so 3 of 5 fill 0.6 of five parts.
    const struct {
        qint64 count;
        std::optional<qint64> limit;
        bool warn;
        QString value, summary;
        double fraction;
        qint64 segments;
    } devices[] = {
        {3, 5, false, "3 / 5", "Подключено 3 из 5", 0.6, 5},
        {3, 0, false, "3", "Подключено устройств: 3", 1, 3},
        {0, {}, false, "0", "Подключено устройств: 0", 0, 1},
        {2, 5, true, "2 / 5", "Подключено 2 из 5", 0.4, 5},
    };
    for (const auto& row : devices) {
        const auto stat = ui::devicesStat(row.count, row.limit, row.warn);
        EXPECT_EQ(stat.value, row.value);
        EXPECT_EQ(stat.summary, row.summary);
        EXPECT_EQ(stat.bar.progress, row.fraction) << row.value.toStdString();
        EXPECT_EQ(stat.bar.segments, row.segments) << row.value.toStdString();
        EXPECT_EQ(stat.valueColor, row.warn ? color::kWarning : color::kText);
    }
}

TEST_F(AccountOverview, TermTileCountsDownItsLastDayAndStopsAtTheEnd)
{
    startSignedIn();
    endIn(6s);
    ui.show(new ui::AccountMenu(app));
    // Reads the digits after the last colon of the tile's joined texts. Where no number follows,
    // toInt() gives 0, which the lower bound below rejects.
    const auto secondsShown = [this] { return textOf("expire tile").section(u':', -1).toInt(); };
    const int first = secondsShown();
    // Six seconds may shrink to little more than five in the header, and the display can drop
    // another fraction. The later checks therefore count from the value shown, not from 6.
    EXPECT_GE(first, 4);
    ui.advance(2s);
    EXPECT_EQ(secondsShown(), first - 2);
    // Two seconds have already passed, so this goes two seconds beyond what the tile showed: from
    // a first reading of 5, 7 seconds in all.
    ui.advance(first * 1s);
    EXPECT_TRUE(textOf("expire tile").contains("истекла"));

    // Counting starts once the end is on show. A timer still ticking after that would repaint the
    // tile during the minute and fail the test.
    const PaintCounter counter;
    ui.advance(1min);
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(AccountOverview, WithoutAnAccountTheCardOffersSignInAndNoDevices)
{
    // This start gives a subscription but no account, which is the state the card has to recognise
    // here.
    startSubscribed();
    ui.show(new ui::AccountMenu(app));
    EXPECT_TRUE(ui.has("sign in button"));
    EXPECT_FALSE(ui.has("invite button") || ui.has("devices tile"));
    ui.click("menu button");
    EXPECT_TRUE(ui.has("menu cabinet"));
    EXPECT_FALSE(ui.has("menu renew"));
}

TEST_F(AccountOverview, CardTilesKeepTheirInsetsAndEveryTwoActionsHaveADividerBetweenThem)
{
    startSubscribed();
    auto* card = ui.show(new ui::AccountMenu(app));
    // Positions are taken relative to the card; subtracting the tile's corner below turns them
    // into insets within the tile.
    const auto box = [card](const QWidget* widget) { return QRect(widget->mapTo(card, QPoint()), widget->size()); };

    const QWidget* tile = ui.find("expire tile");
    const QRect caption = box(descendant<ui::Label>(tile)).translated(-box(tile).topLeft());
    const QRect value = box(tile->findChild<QWidget*>("stat value")).translated(-box(tile).topLeft());
    // The bar's widget is larger than the bar by this much on each side, so the margin is taken
    // off before measuring.
    const int room = ui::SegmentBar::kRoom;
    const QRect bar =
        box(tile->findChild<QWidget*>("stat bar")).translated(-box(tile).topLeft()).adjusted(room, room, -room, -room);
    EXPECT_EQ(caption.left(), 7);
    // QRect::right() and bottom() name the last pixel inside the rectangle, so a gap needs the
    // extra -1: in a tile 100 wide, a caption ending at pixel 92 leaves 7.
    EXPECT_EQ(tile->width() - caption.right() - 1, 7);
    EXPECT_EQ(caption.top(), 6);
    EXPECT_EQ(value.top() - caption.bottom() - 1, 1);
    EXPECT_EQ(bar.top() - value.bottom() - 1, 6);
    EXPECT_EQ(bar.left(), 9);
    EXPECT_EQ(tile->height() - bar.bottom() - 1, 8);

    const auto expectDividedBar = [&](const QString& first, const QString& second) {
        const QWidget* button = ui.find(first);
        EXPECT_EQ(box(descendant<ui::Label>(button)).top() - box(descendant<ui::IconView>(button)).bottom() - 1, 3);
        QList<QRect> dividers;
        // Dividers that are hidden at the moment remain children of the card, so only the visible
        // ones are counted.
        for (const QWidget* divider : card->findChildren<QWidget*>("action divider")) {
            if (divider->isVisible())
                dividers << box(divider);
        }
        // ASSERT leaves the lambda here, so dividers[0] is never read from an empty list.
        ASSERT_EQ(dividers.size(), 1) << first.toStdString();
        EXPECT_GE(dividers[0].left(), box(button).right()) << first.toStdString();
        EXPECT_LE(dividers[0].right(), box(ui.find(second)).left()) << first.toStdString();
    };
    expectDividedBar("sign in button", "menu button");
    // Signing in swaps the pair of actions: the menu button becomes the first one and the invite
    // button the second. The notification makes the card on show take up the new settings.
    cabinet.signIn(app.settings);
    app.state.notify();
    expectDividedBar("menu button", "invite button");
}

TEST_F(AccountOverview, ActionsLightUpWithAFourteenthOfTheAccentUnderThePointerAndWhilePressed)
{
    startSubscribed();
    ui.show(new ui::AccountMenu(app));
    const QWidget* button = ui.find("menu button");
    const QPoint spot = button->mapTo(&ui.window(), QPoint(4, button->height() / 2));  // Beside its icon and label.
    // Taken before the pointer arrives, because the expected colours are mixed from this one.
    const QColor plain = colorAt(spot);
    const auto expectWashed = [&](const char* state) {
        const QColor shown = colorAt(spot);
        // Mixes 14 per cent of the accent over the plain colour: 20 under 120 gives 20 + 100 *
        // 0.14 = 34. The tolerance of 1.5 absorbs rounding to whole channel values.
        const auto channel = [](double under, double over) { return under + (over - under) * 0.14; };
        EXPECT_NEAR(shown.red(), channel(plain.red(), color::kAccent.red()), 1.5) << state;
        EXPECT_NEAR(shown.green(), channel(plain.green(), color::kAccent.green()), 1.5) << state;
        EXPECT_NEAR(shown.blue(), channel(plain.blue(), color::kAccent.blue()), 1.5) << state;
    };
    ui.hover("menu button");
    ui.advance(1s);
    expectWashed("hovered");
    // Pressing has to give the same mix as hovering, not a second layer on top of it.
    ui.pressAt(ui.pointOf("menu button"));
    expectWashed("pressed");
    // Let go in the window's corner, so the press doesn't end on the button as a click.
    ui.releaseAt(QPoint(0, 0));
}

TEST_F(AccountOverview, RenewBannerTakesTheColourOfItsLevelAndGlowsInTheLastDays)
{
    startSubscribed();
    auto* banner = new ui::RenewBanner(app);
    ui.show(ui::column(0, {ui::column(0, {banner})})->pad(30));  // The glow finds room beyond its parent.
    // The order matters: the first row that shows the banner must be one without a glow, as it
    // supplies the colour the others are compared with. The three seconds added to 3 hours cover
    // the header's rounding and the second advanced below, so the pill still begins with 03:00:0.
    const struct {
        Duration left;
        QString pill;  ///< Empty when the banner takes no space.
        QColor background;
        bool glows;
    } rows[] = {
        {6 * 24h + 1h, "", {}, false},
        {5 * 24h + 23h, "осталось 5 дней", color::kYellow, false},
        {2 * 24h + 1h, "осталось 2 дня", color::kOrange, false},
        {1 * 24h + 3h, "осталось 1 день", color::kError, true},
        {3h + 3s, "осталось 03:00:0", color::kError, true},
        {-1min, "Продлить", color::kError, false},
    };
    // The colour under the banner without a glow, filled by the 5-day row; the hidden 6-day row is
    // skipped before it gets that far.
    std::optional<QColor> plain;
    for (const auto& row : rows) {
        endIn(row.left);
        ui.advance(1s);
        EXPECT_EQ(ui.has("renew button"), !row.pill.isEmpty()) << row.pill.toStdString();
        if (row.pill.isEmpty())
            continue;
        EXPECT_TRUE(textOf("renew left").startsWith(row.pill)) << textOf("renew left").toStdString();
        const QRect button(banner->mapTo(&ui.window(), QPoint()), banner->size());
        // Eight pixels in from the left edge at half height, to meet the background and not the
        // texts.
        EXPECT_EQ(colorAt(button.topLeft() + QPoint(8, button.height() / 2)), row.background) << row.pill.toStdString();
        // Six pixels below the banner, outside its own rectangle, where only a glow can alter the
        // colour.
        const QColor below = colorAt(QPoint(button.center().x(), button.bottom() + 6));
        if (!plain)
            plain = below;
        EXPECT_EQ(below != *plain, row.glows) << row.pill.toStdString();
    }
    EXPECT_TRUE(ui.shows("Подписка закончилась"));

    // Back to a running subscription, since the last row left it expired; in a window 200 wide the
    // button's text shrinks to one word.
    endIn(5 * 24h);
    ui.resize({200, 300});
    EXPECT_TRUE(ui.shows("Продлить"));
    EXPECT_FALSE(ui.shows("Продлить подписку"));
}

TEST_F(AccountOverview, AccountPageShowsWhatIsKnownOfTheSubscription)
{
    // Called before the start, so the subscription is first loaded without an end.
    endIn({});
    startSubscribed();
    ui.show(new ui::AccountPage(app));
    EXPECT_EQ(textOf("account subscription"), "Подписка без срока|Подписка по ссылке|Войти");
    for (const char* name : {"account renew", "support tickets"})
        EXPECT_TRUE(ui.has(name)) << name;
    for (const char* name : {"account devices", "invite", "account links", "account sign out"})
        EXPECT_FALSE(ui.has(name)) << name;

    // The account has to exist before its fields are set below, because the pointer to it is
    // followed unchecked.
    cabinet.signIn(app.settings);
    endIn(-24h);
    app.settings.account->devicesUsed = 3;
    app.settings.account->telegramName = "@anna";
    app.state.notify();
    EXPECT_EQ(textOf("account subscription"),
              "Family|Подписка истекла " + localDate(now() - 24h).toString("dd.MM.yyyy") + " · @anna");
    EXPECT_TRUE(textOf("account devices").contains("3 из 5"));
    for (const char* name : {"invite", "account links", "account sign out"})
        EXPECT_TRUE(ui.has(name)) << name;

    // Without a tariff name the state of the subscription becomes the title, and it must not be
    // repeated in the line under it. A device limit of 0 leaves the bare count.
    app.settings.account->tariff.reset();
    app.settings.account->deviceLimit = 0;
    app.state.notify();
    EXPECT_EQ(textOf("account subscription").count("Подписка истекла"), 1);
    EXPECT_TRUE(textOf("account devices").endsWith("|3"));
}

TEST_F(AccountOverview, TheDevicesRefreshCountdownSaysWhatItCounts)
{
    startSignedIn();
    // Spawned, not awaited, so the test can go on working with what it opens.
    spawn(ui::askYesNo(app, false));
    ui.advance(1s);
    ui.hover("refresh devices left");
    ui.advance(1s);
    EXPECT_TRUE(ui.shows("Обновить можно через"));
}

TEST_F(AccountOverview, TheSubscriptionTitleShowsWholeAndTheButtonMakesWayForIt)
{
    endIn(300 * 24h);
    startSubscribed();
    ui.show(new ui::AccountPage(app));
    const auto box = [this](const QString& name) {
        const QWidget* widget = ui.find(name);
        return QRect(widget->mapTo(&ui.window(), QPoint()), widget->size());
    };
    // The same label is measured throughout, so it has to survive both the language changes and
    // the resizing.
    const QWidget* title = descendant<ui::Label>(ui.find("account subscription"));
    for (const auto [language, beside] : {std::pair(i18n::Language::ru, true), std::pair(i18n::Language::en, false)}) {
        i18n::setUiLanguage(language);
        for (const QSize size : {UiDriver::kNarrow, UiDriver::kWide}) {
            ui.resize(size);
            const QRect whole(title->mapTo(&ui.window(), QPoint()), title->size());
            EXPECT_GE(title->width(), ui::preferredWidth(title)) << beside << " " << size.width();
            // In Russian the button stands to the right of the title, in English below it, at both
            // widths. Comparing with `beside` also rules out the opposite place.
            EXPECT_EQ(box("account sign in").left() > whole.right(), beside) << size.width();
            EXPECT_EQ(box("account sign in").top() > whole.bottom(), !beside) << size.width();
        }
    }
    i18n::setUiLanguage(i18n::Language::ru);
}

TEST_F(AccountOverview, EnglishDeviceFilterChipsNameTheirKindInThePlural)
{
    startSubscribed();
    cabinet.signIn(app.settings);
    // This device, added with its defaults, counts as a phone; with the iPhone that makes 2 phones
    // of 3 devices.
    cabinet.addDevice("a");
    cabinet.addDevice("b", "iPhone 15", "iOS");
    cabinet.addDevice("c", "DESKTOP-1", "Windows");
    spawn(ui::askYesNo(app, false));
    ui.advance(1s);
    EXPECT_EQ(ui.find("kind phone")->accessibleName(), "Телефон 2");
    // The page stays open during the switch, so its chips have to rename themselves.
    i18n::setUiLanguage(i18n::Language::en);
    EXPECT_EQ(ui.find("kind phone")->accessibleName(), "Phones 2");
    EXPECT_EQ(ui.find("kind all")->accessibleName(), "All 3");
    i18n::setUiLanguage(i18n::Language::ru);
}

TEST(MergeOptionTexts, PlanAndDetailsSayWhatTheAccountHas)
{
    const Time august = localNoon(2025, 8, 1);
    // The `active` flag, not the clock, decides between "until" and "ended" for the same date.
    // Limits alone don't make a plan, so they yield no details without a tariff or an end. A
    // traffic limit of 0 means unlimited, missing use counts as 0, and 12'345 kopeks read as 123
    // roubles.
    const struct {
        MergeAccountSummary account;
        QString plan, details;
    } rows[] = {
        {{}, "Нет подписки", ""},
        {{.balanceKopeks = 12'345}, "Нет подписки", "баланс 123 ₽"},
        {{.trafficLimitGb = 100, .deviceLimit = 3}, "Нет подписки", ""},
        {{.tariff = "Solo"}, "Solo", ""},
        {{.end = august, .active = true, .trial = true}, "Пробная, до 01.08.2025", ""},
        {{.end = august, .trafficLimitGb = 0}, "Подписка, закончилась 01.08.2025", "трафик без ограничений"},
        {{.tariff = "Solo",
          .end = august,
          .active = true,
          .trafficLimitGb = 200,
          .trafficUsedGb = 52.5,
          .deviceLimit = 5},
         "Solo, до 01.08.2025",
         "трафик 52.5 из 200 ГБ, устройств: 5"},
        {{.tariff = "Solo", .trafficLimitGb = 50, .balanceKopeks = 100'000},
         "Solo",
         "трафик 0 из 50 ГБ, баланс 1000 ₽"},
    };
    for (const auto& [account, plan, details] : rows) {
        EXPECT_EQ(ui::mergePlanText(account), plan);
        EXPECT_EQ(ui::mergeDetailsText(account), details) << plan.toStdString();
    }
}

}  // namespace
}  // namespace kivo
