/*
 * Lists the servers with the most traffic of all time on this device, with one more row for the
 * rest. The constructor builds a fixed set of rows, and refresh ranks the stored totals and fills
 * them again in order. The row's set method hides it when there is no traffic, so refresh need not
 * count the rows in use.
 */
#include "app/ui/shared/traffic/server_share_card.h"

#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"
#include "app/ui/shared/traffic/share_bar.h"
#include "app/ui/shared/traffic/traffic_notes.h"

namespace kivo::ui {

/// A name and its share over a bar that compares it with the largest server. Hidden without traffic.
class ShareBarRow : public Box {
public:
    explicit ShareBarRow(const QColor& color)
        : Box(3), color_(color), name_(label({}, type::kSmall)->lines(1)), share_(label({}, type::kCaption))
    {
        add(row(8, {expanded(name_), share_}));
        bar_ = add(new ShareBar(5));
        pad(0, 6, 0, 0);
    }

    void set(const ServerTotal& entry, const ServerRanking& ranking)
    {
        setShown(this, entry.bytes > 0);
        name_->setText(entry.name);
        share_->setText(shareText(entry.bytes, ranking.total));
        // The bar and the text measure different things: with 10 GB for the largest server, 4 GB
        // fills 40 % of the bar, while the percentage is of the total. The rest can exceed the
        // largest server, and its bar is then just full.
        bar_->setParts({{entry.bytes, color_}}, ranking.top.value(0).bytes);
    }

private:
    QColor color_;
    Label* name_;
    Label* share_;
    ShareBar* bar_;
};

ServerShareCard::ServerShareCard(const AppController& controller) : Box(2)
{
    pad(14, 12)->on(surface::kBlock);
    total_ = named(label({}, type::kBody.semibold()), "usage total");
    add(row(8, {expanded(label("Серверы по трафику"_tr, type::kBody.semibold())), total_}));
    since_ = add(label({}, type::kCaption));
    for (auto& line : rows_)
        line = add(new ShareBarRow(color::kAccent));
    rest_ = add(new ShareBarRow(color::kMuted));
    deviceShare_ = add(new DeviceShareBlock);

    keepUsageFresh(this, controller, [this, &controller] {
        refresh(controller.settings, controller.servers.subscription.subscriptionInfo());
    });
}

void ServerShareCard::refresh(const Settings& settings, const SubscriptionInfo& subscription)
{
    const auto ranking = rankServers(settings.usageByServer, int(rows_.size()));
    total_->setText(ranking.total > 0 ? formatBytes(ranking.total) : QString());
    since_->setText(countedSinceNote(settings));
    // Past the end of the ranking, value gives an entry of 0 bytes, which hides the row.
    for (qsizetype rank = 0; ShareBarRow * line : rows_)
        line->set(ranking.top.value(rank++), ranking);
    rest_->set({i18n::tr("Остальные"), ranking.rest}, ranking);
    deviceShare_->setShare(deviceShare(settings, subscription.used));
}

}  // namespace kivo::ui
