/*
 * Shows traffic over a chosen period of 7, 30 or 90 days: summary tiles, bars, a row for each day,
 * today's use on this device and a forecast. The constructor builds all the parts once; after that
 * a new period, a picked day or fresh data goes through `refresh`, which recomputes the figures
 * and shows or hides each part. `period_` and `picked_` are the only choices kept here, and the
 * rest is read from the controller.
 */
#include "app/ui/shared/traffic/daily_traffic_view.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"
#include "app/ui/shared/traffic/day_bars.h"
#include "app/ui/shared/traffic/forecast_card.h"
#include "app/ui/shared/traffic/traffic_notes.h"

#include <QPaintEvent>

namespace kivo::ui {
namespace {

QString dayLabel(QDate day)
{
    // A day is yesterday if the day after it is today's local date; the clock is read at each
    // call, so the label stays right past midnight.
    return day.addDays(1) == localDate(now()) ? i18n::tr("Вчера") : formatDayMonth(day) + ", " + weekdayShort(day);
}

QString changeText(std::optional<qint64> change, int period)
{
    // Null means there is no comparison to show, and the empty text leaves the line blank.
    if (!change)
        return {};
    // The wording carries the direction, so the number is shown without its sign: -12 becomes "На
    // 12 % меньше…".
    return i18n::trArgs(*change > 0 ? "На {n} % больше, чем за прошлые {days}"
                                    : "На {n} % меньше, чем за прошлые {days}",
                        {{"n", std::abs(*change)}, {"days", daysText(period)}});
}

}  // namespace

/// A figure over its caption.
class StatTile : public Box {
public:
    // The tile names itself and asks to be expanded, so a row of tiles shares the width without
    // help from the caller.
    explicit StatTile(const QString& identifier)
        : Box(2), value_(add(label({}, type::kTitle.bold())->lines(1))), caption_(add(label({}, type::kTiny.muted())))
    {
        expanded(named(this, identifier))->pad(10, 8)->on(surface::kPanel);
    }

    void set(qint64 bytes, const QString& caption)
    {
        value_->setText(formatBytes(bytes));
        caption_->setText(caption);
    }

private:
    Label* value_;
    Label* caption_;
};

/// A line for each day, newest first: its name, a bar and its size.
class DayUsageRows : public QWidget {
public:
    void setDays(DaySeries days)
    {
        days_ = std::move(days);
        // The widget is as tall as its rows, 720 pixels for 30 days, and leaves scrolling to
        // whatever contains it.
        setFixedHeight(int(days_.size()) * kRowHeight);
        // Needed although the height was just set: with the same number of days the size does not
        // change, and that alone would cause no repaint.
        update();
    }

private:
    static constexpr int kRowHeight = 24;
    static constexpr int kLabelWidth = 78;
    static constexpr int kSizeWidth = 76;

    void paintEvent(QPaintEvent* event) override
    {
        Painter painter(this);
        // At least 1, so that a series of zeros does not lead to a division by zero below.
        const double most = std::max(1.0, double(topDay(days_).bytes));
        // Starts just below the widget and moves up one row before each day is drawn. The series
        // runs from oldest to newest, so the newest ends up on top: for three days the rows are at
        // 48, 24 and 0.
        QRect line(0, height(), width(), kRowHeight);
        for (const auto& [day, bytes] : std::as_const(days_)) {
            line.translate(0, -kRowHeight);
            // Rows outside the area to repaint are skipped, but only after the move above, or the
            // rows that follow would land in the wrong place.
            if (!line.intersects(event->rect()))
                continue;
            painter.drawLabel(line, dayLabel(day), type::kCaption);
            painter.drawLabel(line, formatBytes(bytes), type::kSmall, Qt::AlignRight);

            // What remains between the day's name and its size, 8 pixels high. A widget 400 wide
            // leaves 400 - 78 - 76 = 246 for the bar.
            QRectF bar = line.adjusted(kLabelWidth, 8, -kSizeWidth, -8);
            painter.fillRounded(bar, radius::kRound, alpha(color::kText, 0.08));
            // The pale track is already painted at full width; the same rectangle is now cut to
            // the day's share of the busiest day. Half of the maximum fills 123 of 246 pixels.
            bar.setWidth(bar.width() * double(bytes) / most);
            painter.fillRounded(bar, radius::kRound, alpha(color::kAccent, isWeekend(day) ? 0.6 : 1));
        }
    }

    DaySeries days_;
};

// Each part below the period chooser keeps its own space above it, so that a hidden part leaves none.
DailyTrafficView::DailyTrafficView(AppController& controller) : controller_(controller)
{
    SegmentedChoice<int>::Options periods;
    // Each option gives its text through a function, so that the text can be made again for
    // another language.
    for (const int days : {7, 30, 90})
        periods.emplace_back(days, [days] { return daysText(days); });
    periodChoice_ = add(named(new SegmentedChoice<int>(periods, period_,
                                                       [this](int days) {
                                                           // The pick belongs to the old period and is cleared
                                                           // before the refresh, so the new one opens with its
                                                           // whole range.
                                                           period_ = days;
                                                           picked_.reset();
                                                           refresh();
                                                       }),
                              "days period"));
    summary_ = add(padded({0, 10, 0, 0}, makeSummary()));
    note_ = label({}, type::kCaption);
    noteLine_ = add(padded({0, 4, 0, 4}, note_));

    today_ = label({}, type::kBody.semibold());
    add(padded({0, 10, 0, 0}, named(row(8, {icon(Icon::today, 18, color::kMuted),
                                            expanded(label("Сегодня на этом устройстве"_tr)), today_}),
                                    "days today")
                                  ->pad(12, 10)
                                  ->on(surface::kPanel)));
    forecast_ = new TrafficForecastCard;
    forecastSlot_ = add(padded({0, 10, 0, 0}, forecast_));

    rows_ = new DayUsageRows;
    rowsSection_ = add(column(4, {label("По дням"_tr, type::kBody.semibold()), rows_})->pad(0, 12, 0, 0));
    updated_ = label({}, type::kCaption);
    spinner_ = new Spinner(14);
    footer_ = add(row(8, {expanded(updated_), spinner_})->pad(0, 8, 0, 4));

    // Asks for new figures as soon as the view is built; until they come, `refresh` works with
    // what the settings already hold.
    spawn(controller.trafficDays.refreshTrafficDays());
    keepUsageFresh(this, controller, [this] { refresh(); });
}

// Creates the tiles, labels and bars that `showSummary` and `showRange` fill, so it has to run
// before the first refresh.
QWidget* DailyTrafficView::makeSummary()
{
    average_ = new StatTile("days average");
    top_ = new StatTile("days top");
    total_ = new StatTile("days total");
    change_ = named(label({}, type::kCaption), "days change");
    range_ = named(label(), "days picked");
    bars_ = new DayBars({.weekendOpacity = 0.6, .averageLine = true}, [this](std::optional<QDate> day) {
        // A pick refreshes the whole view, and `showRange` then replaces the range with that day's
        // figure. Null brings the range back.
        picked_ = day;
        refresh();
    });
    return column(6, {row(6, {average_, top_, total_})->align(Align::fill), change_, padded({0, 4, 0, 0}, range_),
                      named(bars_, "days bars")});
}

void DailyTrafficView::refresh()
{
    const Settings& settings = controller_.settings;
    const TrafficDays& fetcher = controller_.trafficDays;
    const bool signedIn = settings.account.has_value();
    // Read once, so that the summary and the figure for this device agree on the date even around
    // midnight.
    const QDate today = localDate(now());
    const auto summary = summarizePeriod(accountDays(settings), period_, today);
    // A period whose days add up to zero counts as no data, just like days that were never
    // fetched, and hides the summary and the rows.
    const bool hasData = settings.trafficDaysAt && summary.total > 0;
    const bool failed = signedIn && fetcher.trafficDaysError();

    periodChoice_->setValue(period_);
    setShown(periodChoice_, signedIn);
    setShown(summary_, hasData);
    setShown(rowsSection_, hasData);
    // This guard is also what `showSummary` relies on: a total above zero means at least one day,
    // and `showRange` takes the first day of the series.
    if (hasData)
        showSummary(summary);

    // A failed fetch does not hide older figures: they stay, with the error noted beneath them.
    // When data is there and nothing failed, the note is empty and its line is hidden.
    note_->setText(hasData && !failed ? QString() : noDaysNote(settings, fetcher));
    note_->setColor(failed ? color::kError : color::kMuted);
    setShown(noteLine_, !note_->text().isEmpty());
    // Comes from the usage counted under today's date in the settings, not from the account's
    // days, so it is shown without signing in too. A date with no entry yields an empty default
    // value.
    today_->setText(formatBytes(rankServers(settings.usageByDay.value(today), 0).total));
    const auto forecast =
        computeTrafficForecast(accountDays(settings), controller_.servers.subscription.subscriptionInfo(), now());
    // The card gets the result even when there is none; hiding the slot also removes the space
    // above it.
    forecast_->setForecast(forecast);
    setShown(forecastSlot_, forecast.has_value());

    const bool loading = signedIn && fetcher.trafficDaysLoading();
    updated_->setText(signedIn && settings.trafficDaysAt
                          ? i18n::trArgs("Обновлено {date}", {{"date", formatDayMonthTime(*settings.trafficDaysAt)}})
                          : QString());
    setShown(spinner_, loading);
    // The footer goes away only when there is neither a spinner nor an update time to show, so no
    // empty row is left.
    setShown(footer_, loading || !updated_->text().isEmpty());
}

void DailyTrafficView::showSummary(const PeriodSummary& summary)
{
    const TrafficDay top = topDay(summary.days);
    // The average can be a fraction, while the tile takes whole bytes, hence the rounding.
    average_->set(std::llround(summary.average()), i18n::tr("В среднем за день"));
    top_->set(top.bytes, i18n::trArgs("Максимум за 1 день, {date}", {{"date", formatDayMonth(top.day)}}));
    total_->set(summary.total, i18n::trArgs("Всего за {days}", {{"days", daysText(period_)}}));
    change_->setText(changeText(summary.change, period_));
    showRange(summary.days);
    // The bars and the rows get the same series as the tiles, so their figures cannot disagree.
    bars_->setDays(summary.days, picked_);
    rows_->setDays(summary.days);
}

void DailyTrafficView::showRange(const DaySeries& days)
{
    // A picked day that is not in the series is treated as no pick, and the text falls back to the
    // range.
    const auto picked = findDay(days, picked_);
    range_->setTextStyle(picked ? type::kSmall.semibold() : type::kCaption);
    // The range needs a series that is not empty, because it calls `first()`. It names the first
    // date and ends with the word for yesterday.
    range_->setText(picked
                        ? QString("%1 %2 · %3")
                              .arg(weekdayShort(picked->day), formatDayMonth(picked->day), formatBytes(picked->bytes))
                        : formatDayMonth(days.first().day) + " – " + i18n::tr("вчера"));
}

}  // namespace kivo::ui
