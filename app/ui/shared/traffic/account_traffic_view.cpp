/*
 * Shows the account's traffic by day as bars, with a headline figure, a note and a line of dates.
 * Picking a day switches the figure, the note and the dates from the whole series to that day.
 * Picks and state changes both end in `refresh`, which reads the settings anew and passes the same
 * series to the bars and the dates. Data is fetched when the view is built with the window shown,
 * and again whenever the window is shown.
 */
#include "app/ui/shared/traffic/account_traffic_view.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"
#include "app/ui/shared/traffic/day_bars.h"
#include "app/ui/shared/traffic/traffic_notes.h"

#include <QMouseEvent>

namespace kivo::ui {

/// Under the bars: the picked day, or else the first, the middle and the last.
class DateLine : public QWidget {
public:
    DateLine() { setFixedHeight(type::kSmall.linePixels()); }

    void setDays(DaySeries days, std::optional<QDate> picked)
    {
        days_ = std::move(days);
        picked_ = picked;
        // The name and the accessible text exist just while a day is picked, so the line can be
        // found by that name only in that state.
        setObjectName(picked ? "traffic chart day" : "");
        setAccessibleName(picked ? formatDayMonth(*picked) : QString());
        update();
    }

private:
    void paintEvent(QPaintEvent*) override
    {
        Painter painter(this);
        // `across` runs from 0 at the left to 1 at the right and scales the free space, not the
        // width, so the text stays inside the line. With a width of 300 and a text of 30, 0.5 puts
        // it at 135.
        const auto draw = [&](QDate day, double across, const TextStyle& style) {
            const int textWidth = style.widthOf(formatDayMonth(day));
            painter.drawLabel(QRectF((width() - textWidth) * across, 0, textWidth, height()), formatDayMonth(day),
                              style);
        };
        const auto count = days_.size();
        if (picked_) {
            // The tenth of 30 days is 9 days after the first and lands at 9/29. A single day is
            // centred, which also avoids dividing by zero.
            const double across = count > 1 ? double(days_.first().day.daysTo(*picked_)) / double(count - 1) : 0.5;
            return draw(*picked_, across, type::kSmall.semibold());
        }
        if (count > 1) {
            draw(days_.first().day, 0, type::kCaption);
            draw(days_.last().day, 1, type::kCaption);
        }
        // One day gets the middle label alone, two get just the ends, and three or more get all
        // three labels. For 30 days the middle one is at index 15.
        if (count == 1 || count > 2)
            draw(days_[count / 2].day, 0.5, type::kCaption);
    }

    DaySeries days_;
    std::optional<QDate> picked_;
};

AccountTrafficView::AccountTrafficView(AppController& controller)
    : Box(2), settings_(controller.settings), fetcher_(controller.trafficDays)
{
    pad(14, 12)->on(surface::kBlock);
    value_ = named(label({}, type::kBody.semibold()), "traffic chart value");
    add(row(8, {expanded(label("Трафик по дням"_tr, type::kBody.semibold())), value_}));
    note_ = add(named(label({}, type::kCaption), "traffic chart note"));
    bars_ = new DayBars({.height = 112, .radius = 3}, [this](std::optional<QDate> day) { pick(day); });
    dates_ = new DateLine;
    chart_ = add(column(4, {named(bars_, "traffic chart bars"), dates_})->pad(0, 6, 0, 0));

    const auto fetchWhileShown = [this](bool shown) {
        if (shown)
            spawn(fetcher_.refreshTrafficDays());
    };
    QObject::connect(&controller.state, &AppState::windowShownChanged, this, fetchWhileShown);
    // The signal reports later changes, so the state at the time of building has to be handled by
    // this direct call.
    fetchWhileShown(controller.state.windowShown());
    keepFresh(this, [this] { refresh(); }).onChanged(controller.state);
}

void AccountTrafficView::mousePressEvent(QMouseEvent* event)
{
    // A press that arrives at the card itself clears the pick. Ignoring the event then lets Qt
    // offer it to the parent widget.
    pick(std::nullopt);
    event->ignore();
}

void AccountTrafficView::pick(std::optional<QDate> day)
{
    // Repeated reports of the same day, as while the pointer moves within one bar, cause no
    // refresh.
    if (std::exchange(picked_, day) != day)
        refresh();
}

void AccountTrafficView::refresh()
{
    const DaySeries days = recentDaySeries(accountDays(settings_));
    // New data may no longer contain the picked day. The pick is then dropped before the bars and
    // the dates get it, so that all parts show the whole series.
    const auto picked = findDay(days, picked_);
    if (!picked)
        picked_.reset();

    setShown(chart_, !days.isEmpty());
    bars_->setDays(days, picked_);
    dates_->setDays(days, picked_);
    value_->setText(days.isEmpty() ? QString() : formatBytes(picked ? picked->bytes : totalBytes(days)));

    note_->setColor(picked ? color::kText : color::kMuted);
    // The order matters: a picked day first, then the total, then the reason why there are no
    // days. An empty reason leaves waiting for data as the last case.
    if (picked)
        note_->setText("За день"_tr);
    else if (!days.isEmpty())
        note_->setText(i18n::trArgs("Всего за {days}", {{"days", daysText(days.size())}}));
    else if (const QString reason = noDaysNote(settings_, fetcher_); !reason.isEmpty())
        note_->setText(reason);
    else
        note_->setText("Загрузка…"_tr);
}

}  // namespace kivo::ui
