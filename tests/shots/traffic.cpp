/*
 * Pictures the traffic sheet and the two traffic cards with ordinary, extreme and nearly empty
 * data. A test puts its data in place first, because openSheet() starts the app that reads it.
 * shootCards() comes last: it closes the sheet and shows the cards instead, over the same app.
 */
#include "app/ui/kit/kit.h"
#include "app/ui/shared/traffic/account_traffic_view.h"
#include "app/ui/shared/traffic/server_share_card.h"
#include "app/ui/shared/traffic/traffic_stats_sheet.h"
#include "tests/fakes/ui/main/test_window.h"
#include "tests/shots/shoot.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

void openSheet(TestWindow& run)
{
    run.startSignedIn();
    ui::showTrafficStatsSheet(run.app);
    run.ui.advance(1s);
}

// Replaces the answer's days with `count` entries, oldest first and ending yesterday: for 2 they
// are the day before yesterday and yesterday. A count of 0 leaves an empty array rather than null.
void reportDays(TestWindow& run, int count, qint64 (*bytesOf)(int back))
{
    Json& days = run.cabinet.answers["GET app/traffic/days?days=90"]["days"] = Json::array();
    for (int back = count; back > 0; --back)
        days.push_back({{"date", localDate(now()).addDays(-back).toString(Qt::ISODate)}, {"bytes", bytesOf(back)}});
}

void shootCards(TestWindow& run, const QString& name)
{
    run.ui.key(Qt::Key_Escape);
    auto* cards = ui::column(8, {new ui::AccountTrafficView(run.app), new ui::ServerShareCard(run.app)});
    run.ui.show(ui::limited(420, cards->pad(16)));
    shoot(run.ui, name);
}

TEST(Shots, Traffic)
{
    TestWindow run;
    run.useDemoData();
    openSheet(run);
    shoot(run.ui, "traffic-days");
    run.ui.click("7 дней");
    run.ui.click("days bars");
    run.ui.click("Серверы");
    run.ui.click("server Франкфурт");
    shoot(run.ui, "traffic-servers");
    shootCards(run, "traffic-cards");
}

TEST(Shots, TrafficExtremes)
{
    TestWindow run;
    run.useDemoData();
    // The fourth day back gets 1100 GiB, more than a tebibyte; the others get 0 to 32 GiB in steps
    // of 4, with nothing on each ninth day. The cast comes before the shift, which would overflow
    // an int.
    reportDays(run, 90, [](int back) { return back == 4 ? qint64(1100) << 30 : qint64(back % 9) << 32; });
    // last() needs an entry to exist, so the demo data has to be loaded before this.
    run.stored.usageByDay.last().insert("Очень длинное название сервера для видео и игр №12", qint64(900) << 30);
    run.stored.usageByServer.insert("Очень длинное название сервера для видео и игр №12", qint64(900) << 30);
    openSheet(run);
    run.ui.click("90 дней");
    shoot(run.ui, "traffic-extremes");
    shootCards(run, "traffic-extremes-cards");
}

TEST(Shots, TrafficSparse)
{
    for (const int days : {0, 1}) {
        TestWindow run;
        reportDays(run, days, [](int) { return qint64(7) << 20; });
        openSheet(run);
        shoot(run.ui, QString("traffic-%1-days").arg(days));
        shootCards(run, QString("traffic-%1-days-cards").arg(days));
    }
}

}  // namespace
}  // namespace kivo
