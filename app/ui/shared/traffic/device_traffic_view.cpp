/*
 * Ranks this device's traffic by server for a chosen period, and shows it as a share bar with a
 * row for each rank. Choosing a period or tapping a row changes period_ or expanded_ and calls
 * refresh, which works everything out again from the controller's settings; keepUsageFresh is
 * given the same function. The rows belong to ranks, not servers, so a refresh can put another
 * server into a row. Which chart is open is therefore kept as a server name in expanded_.
 */
#include "app/ui/shared/traffic/device_traffic_view.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"
#include "app/ui/shared/traffic/day_bars.h"
#include "app/ui/shared/traffic/share_bar.h"
#include "app/ui/shared/traffic/traffic_notes.h"

namespace kivo::ui {
namespace {

QColor restColor()
{
    return alpha(color::kMuted, 0.6);
}

/// One server's days, with the first, the largest and the last of them named below.
class ServerDaysChart : public Box {
public:
    ServerDaysChart() : Box(3)
    {
        const TextStyle style = type::kTiny.weighted(400).muted();
        first_ = label({}, style);
        top_ = label({}, style)->centered()->lines(1);
        // An empty day still shows as a faint stub: 0.04 of 44 pixels rounds to 2 at scale 1.
        bars_ = add(new DayBars({.height = 44, .sideSpace = 1, .leastFraction = 0.04, .emptyOpacity = 0.25}));
        // The right caption is fixed, so the series given to setDays has to end today, as
        // serverDaySeries makes it do when passed the current date.
        add(row(8, {first_, expanded(top_), label("Сегодня"_tr, style)}));
        pad(34, 2, 2, 8);
    }

    // The series must not be empty, since its first day is read for the caption.
    void setDays(const DaySeries& days, const QColor& color)
    {
        const TrafficDay top = topDay(days);
        bars_->setDays(days, {}, color);
        first_->setText(formatDayMonth(days.first().day));
        top_->setText(top.bytes > 0 ? i18n::trArgs("Больше всего {date} · {size}", {{"date", formatDayMonth(top.day)},
                                                                                    {"size", formatBytes(top.bytes)}})
                                    : QString(" "));
    }

private:
    DayBars* bars_;
    Label* first_;
    Label* top_;
};

}  // namespace

/// A rank's line, and under it the days of its server. Without `onTap` it is the line of all the other servers.
class ServerShareRow : public Box {
public:
    ServerShareRow(const QColor& color, std::function<void(QString)> onTap)
        : color_(color),
          flag_(flag({}, {22, 16}, onTap ? Icon::public_ : Icon::moreHoriz)),
          name_(label()->lines(1)),
          share_(label({}, type::kCaption)),
          arrow_(icon(Icon::none, 18, color::kMuted)),
          chart_(new ServerDaysChart)
    {
        auto* strip = column(0)->on({.fill = color, .radius = 2});
        strip->setFixedSize(4, 20);
        line_ = add(tappable(row(8, {strip, flag_, expanded(name_), share_, arrow_})->pad(2, 6), {}));
        line_->on({.radius = radius::kSmall});
        // The name is read at the time of the tap, because the row may have been given another
        // server since it was built.
        if (onTap)
            line_->setAction([this, onTap] { onTap(name_->text()); });
        days_ = add(new Reveal(chart_));
    }

    void setShare(const QString& name, qint64 bytes, qint64 total)
    {
        line_->setObjectName("server " + name);
        name_->setText(name);
        share_->setText(shareText(bytes, total));
    }

    void setCountry(const QString& countryCode) { flag_->setCountry(countryCode); }

    /// None closes the chart.
    void setDays(const std::optional<DaySeries>& days)
    {
        // Closing leaves the former days in the chart; they are replaced at the next opening.
        if (days)
            chart_->setDays(*days, color_);
        days_->setOpen(days.has_value());
        // setDays is not called for the row of the other servers, so that row keeps its initial
        // empty icon.
        arrow_->setIcon(days ? Icon::expandLess : Icon::expandMore);
    }

private:
    QColor color_;
    PictureView* flag_;
    Label* name_;
    Label* share_;
    IconView* arrow_;
    ServerDaysChart* chart_;
    Tappable* line_;
    Reveal* days_;
};

// Starts with 7 days, or with all time while there are no figures by day, as the shorter periods
// would then be empty.
DeviceTrafficView::DeviceTrafficView(const AppController& controller)
    : Box(10), controller_(controller), period_(controller.settings.usageByDay.isEmpty() ? Period() : 7)
{
    const auto choosePeriod = [this](Period period) {
        period_ = period;
        // A change of period closes the open chart.
        expanded_.reset();
        refresh();
    };
    const auto toggleServer = [this](const QString& name) {
        // A tap on the open server closes it, and a tap on another moves the chart there, so at
        // most one is open.
        expanded_ = expanded_ == name ? std::nullopt : std::optional(name);
        refresh();
    };

    const SegmentedChoice<Period>::Options periods{
        {1, "Сегодня"_tr}, {7, "7 дней"_tr}, {30, "30 дней"_tr}, {std::nullopt, "Всё"_tr}};
    periodChoice_ = add(named(new SegmentedChoice<Period>(periods, period_, choosePeriod), "servers period"));
    subtitle_ = label({}, type::kCaption);
    total_ = named(label({}, type::kBody.semibold()), "servers total");
    add(row(8, {expanded(subtitle_), total_}));
    nothing_ = add(label("За этот срок трафика через VPN не было"_tr, type::kCaption));
    shares_ = add(named(new ShareBar(10), "servers shares"));

    auto* list = add(column(0));
    // The number of colours sets the number of ranked servers; refresh passes it on to
    // rankServers.
    for (const QColor& rankColor : color::kSeries)
        rows_.push_back(list->add(new ServerShareRow(rankColor, toggleServer)));
    rest_ = list->add(new ServerShareRow(restColor(), {}));
    deviceShare_ = list->add(new DeviceShareBlock);

    // refresh writes to the widgets made above, so it is handed over only once they all exist.
    keepUsageFresh(this, controller, [this] { refresh(); });
}

void DeviceTrafficView::refresh()
{
    const Settings& settings = controller_.settings;
    // A period is summed from the figures by day, with today as its last day. All time has its own
    // totals, which can cover servers that the daily figures lack.
    const auto usage = period_ ? serverTotalsForDays(settings, *period_, localDate(now())) : settings.usageByServer;
    const auto ranking = rankServers(usage, int(rows_.size()));

    periodChoice_->setValue(period_);
    subtitle_->setText(subtitle());
    total_->setText(ranking.total > 0 ? formatBytes(ranking.total) : QString());
    // Before counting has begun there is no period to call empty, so the note stays hidden and the
    // subtitle speaks alone.
    setShown(nothing_, ranking.total == 0 && settings.usageSince);
    showRanking(ranking);
    deviceShare_->setShare(deviceShare(settings, controller_.servers.subscription.subscriptionInfo().used));
}

QString DeviceTrafficView::subtitle() const
{
    const Settings& settings = controller_.settings;
    if (!settings.usageSince || !period_)
        return countedSinceNote(settings);
    // The daily figures reach back over the whole period. For 7 days on 10 May the first day
    // needed is 4 May; if they begin on 6 May, the subtitle names that date instead.
    if (settings.usageByDay.isEmpty() || settings.usageByDay.firstKey() <= localDate(now()).addDays(1 - *period_))
        return i18n::tr("На этом устройстве");
    return i18n::trArgs("На этом устройстве, по дням — с {date}",
                        {{"date", formatDayMonth(settings.usageByDay.firstKey())}});
}

void DeviceTrafficView::showRanking(const ServerRanking& ranking)
{
    // A chart of a single day would say little, so "today" shows 7 days too, and all time shows
    // the last 30.
    const int chartDays = period_ && *period_ <= 7 ? 7 : 30;
    QList<ShareBar::Part> parts;
    for (qsizetype rank = 0; ServerShareRow * line : rows_) {
        setShown(line, rank < ranking.top.size());
        // rank grows only with a filled row, so once the ranking has run out it stays put and the
        // remaining rows are hidden.
        if (rank == ranking.top.size())
            continue;
        const auto& [name, bytes] = ranking.top[rank];
        parts.append({bytes, color::kSeries.at(size_t(rank++))});
        line->setShare(name, bytes, ranking.total);
        line->setCountry(countryOf(name));
        // If the open server drops out of the ranking, no chart shows, but expanded_ keeps the
        // name and the chart opens again when the server returns.
        line->setDays(name == expanded_
                          ? std::optional(serverDaySeries(controller_.settings, name, chartDays, localDate(now())))
                          : std::nullopt);
    }
    // May be 0 bytes; ShareBar skips such a part.
    parts.append({ranking.rest, restColor()});

    setShown(rest_, ranking.rest > 0);
    rest_->setShare(i18n::tr("Остальные"), ranking.rest, ranking.total);
    setShown(shares_, ranking.total > 0);
    shares_->setParts(parts, ranking.total);
}

QString DeviceTrafficView::countryOf(const QString& serverName) const
{
    const ServerList& servers = controller_.servers.catalog.servers();
    // The usage is keyed by names without the flag, so they are compared in that form. A server
    // that has left the list gets an empty country code.
    const auto found = std::ranges::find(servers, serverName, &ServerEntry::nameWithoutFlag);
    return found == servers.end() ? QString() : found->countryCode().value_or(QString());
}

}  // namespace kivo::ui
