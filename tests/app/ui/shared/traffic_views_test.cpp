/*
 * Drives the traffic sheet and the home card through clicks, drags and window changes, and reads
 * back the texts they show. Each test first prepares the fake app's stored state or server
 * replies, then starts it signed in or only subscribed, and opens a view after that. Time moves
 * only where a test advances the driver, which gives requests and redraws their turn.
 */
#include "app/ui/shared/format.h"
#include "app/ui/shared/traffic/account_traffic_view.h"
#include "app/ui/shared/traffic/traffic_stats_sheet.h"
#include "tests/fakes/controller/test_app.h"
#include "tests/fakes/ui/kit/ui_driver.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

class TrafficViews : public testing::Test, public TestApp {
protected:
    TrafficViews() { useDemoData(); }

    void openSheet()
    {
        ui.window();
        ui::showTrafficStatsSheet(app);
        ui.advance(1s);
    }

    QString textOf(const QString& name) { return ui.texts(ui.find(name)).join('|'); }
    // Two pixels inside the right edge, measured from the middle of the widget, which lands on the
    // newest day.
    QPoint lastBar(const QString& name) { return ui.pointOf(name) + QPoint(ui.find(name)->width() / 2 - 2, 0); }

    UiDriver ui;
};

TEST_F(TrafficViews, DayIsPickedByTapOrDragAndAPeriodChangeClearsIt)
{
    startSignedIn();
    openSheet();
    // Thirty days ending yesterday, 15 June: 15 in May and 15 in June.
    EXPECT_EQ(textOf("days picked"), "17.05 – вчера");

    ui.clickAt(lastBar("days bars"));
    EXPECT_EQ(textOf("days picked"), "вс 15.06 · " + formatBytes(app.settings.trafficDays.last().bytes));
    ui.advance(1s);
    // A second tap on the picked bar clears the pick and brings the whole period back.
    ui.clickAt(lastBar("days bars"));
    EXPECT_EQ(textOf("days picked"), "17.05 – вчера");

    // The drag ends at the left edge, so the pick is the day under the pointer at the end, the
    // oldest one.
    ui.drag(ui.pointOf("days bars"), QPoint(1, ui.pointOf("days bars").y()));
    EXPECT_TRUE(textOf("days picked").startsWith("сб 17.05"));
    ui.click("7 дней");
    EXPECT_EQ(textOf("days picked"), "09.06 – вчера");
    EXPECT_TRUE(ui.shows("чем за прошлые 7 дней"));
}

TEST_F(TrafficViews, SignedOutSheetOpensOnThisDeviceAndFollowsItsTraffic)
{
    stored.vpnOn = true;
    startSubscribed();
    openSheet();
    EXPECT_FALSE(ui.has("days today"));
    EXPECT_TRUE(ui.shows("Остальные"));

    ui.click("server Лондон");
    ui.advance(1s);
    EXPECT_TRUE(ui.shows("Больше всего"));
    const QString before = textOf("servers total");
    // The cast comes first because 5 << 30 does not fit into an int.
    carry(0, qint64(5) << 30);
    ui.advance(2s);
    EXPECT_NE(textOf("servers total"), before);

    // In the larger window the part about days appears too. Signed out, it explains itself and
    // keeps the forecast, but has no period to choose.
    ui.resize({860, 700});
    EXPECT_TRUE(ui.shows("Статистика по дням доступна после входа в аккаунт") && ui.has("days forecast"));
    EXPECT_FALSE(ui.has("days period"));
}

TEST_F(TrafficViews, HomeCardSaysWhyItIsEmptyAndTriesAgainWhenTheWindowReturns)
{
    // The refusal holds for one request, so the next attempt gets the demo data.
    cabinet.reply("GET app/traffic/days?days=90", 404, nullptr, 1);
    startSignedIn();
    ui.show(new ui::AccountTrafficView(app));
    ui.advance(1s);
    EXPECT_EQ(textOf("traffic chart note"), "Статистика по дням пока недоступна");

    // Hiding the window and showing it eleven minutes later makes the card ask again, without any
    // click.
    app.state.setWindowShown(false);
    ui.advance(11min);
    app.state.setWindowShown(true);
    ui.advance(1s);
    EXPECT_EQ(textOf("traffic chart note"), "Всего за 30 дней");

    ui.clickAt(lastBar("traffic chart bars"));
    EXPECT_EQ(textOf("traffic chart day"), "15.06");
    // A click outside the bars drops the picked day.
    ui.click("traffic chart note");
    EXPECT_FALSE(ui.has("traffic chart day"));
}

}  // namespace
}  // namespace kivo
