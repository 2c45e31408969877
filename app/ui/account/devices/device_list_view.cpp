#include "app/ui/account/devices/device_list_view.h"

#include "app/ui/account/devices/device_cards.h"
#include "app/ui/account/devices/kind_filter.h"
#include "app/ui/account/overview/account_stats.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr int kSide = 16;
constexpr char kGeolocationSite[] = "https://db-ip.com/";

QString warningText(bool limitBlocked, bool limitReached, qsizetype staleCount)
{
    QStringList sentences;
    if (limitBlocked)
        sentences.append(i18n::tr("Достигнут лимит устройств. Удалите лишнее, чтобы войти на этом."));
    else if (limitReached)
        sentences.append(i18n::tr("Мест для устройств нет: чтобы подключить новое, удалите ненужное."));
    if (staleCount > 0)
        sentences.append(i18n::trArgs("Не заходили больше месяца: {n}.", {{"n", staleCount}}));
    return sentences.join(' ');
}

}  // namespace

DeviceListView::DeviceListView(DevicesFlow& flow, const Devices& devices, Desktop& desktop, bool limitBlocked)
    : flow_(flow), devices_(devices), limitBlocked_(limitBlocked)
{
    usedBar_ = named(new SegmentBar, "devices limit bar");
    warning_ = named(new Notice(color::kWarning, Icon::info, {}), "devices limit warning");
    removeStale_ = textButton("Удалить старые"_tr, [this] { flow_.queueRemovals(staleDevices()); });
    warning_->add(named(removeStale_->compact()->tint(color::kWarning), "remove stale"));
    filter_ = new KindFilter([this] { refresh(); });
    progress_ = new ProgressBar(2);
    empty_ = centered(label("Устройств пока нет"_tr, type::kBody.muted()));
    error_ = label({}, type::kBody.in(color::kError));

    add(named(column(0, {usedBar_})->pad(kSide - SegmentBar::kRoom, 0, kSide - SegmentBar::kRoom, 6), "devices used"));
    add(column(8, {warning_, filter_})->pad(kSide, 0));
    add(withHeight(column(0, {progress_})->justify(Align::center)->pad(kSide, 0), 10));
    list_ = add(expanded(makeList(desktop)));
    add(expanded(empty_));
    add(column(8, {makeUndoStrip(), error_})->pad(kSide, 0));
}

QWidget* DeviceListView::makeList(Desktop& desktop)
{
    cards_ = new DeviceCards(flow_, devices_, [this] { refresh(); });
    auto* note = label("Каждая VPN-программа считается отдельным устройством: KivoVPN и другая программа на одном "
                       "телефоне займут два места."_tr,
                       type::kCaption);
    credit_ =
        tappable(label("Страны устройств — по данным DB-IP (db-ip.com), лицензия CC BY 4.0."_tr, type::kTiny.muted()),
                 [&desktop] { desktop.openLinkText(kGeolocationSite); })
            ->on({.radius = 4});
    auto* notes =
        column(6, {named(note, "devices per app note"), aligned(named(credit_, "dbip credit"), Align::start)});
    return scrolling(column(12, {cards_, notes->pad(4, 0)})->pad(kSide, 0, kSide, 8));
}

QWidget* DeviceListView::makeUndoStrip()
{
    undoText_ = label()->lines(1);
    undo_ = named(textButton("Отменить"_tr, [this] { flow_.undoRemovals(); })->compact(), "undo remove");
    auto* strip = named(row(8, {expanded(undoText_), undo_})->on(surface::kTile)->pad(14, 6, 6, 6), "undo strip");
    return undoStrip_ = new Reveal(padded({0, 8, 0, 0}, strip));
}

void DeviceListView::refresh()
{
    const Time time = now();
    const auto thisHwid = devices_.readOwnHwid();
    const bool sortedAgain = sortList(flow_.listedDevices().value_or(DeviceList()), thisHwid);

    // One look at each device, which makes nothing: a notification seldom changes the list.
    const bool anyPending = !flow_.pendingRemovals().isEmpty();
    KindFilter::Counts kinds{};
    qint64 count = 0;
    qint64 staleCount = 0;
    bool anyCountry = false;
    for (qsizetype index = 0; index < sorted_.size(); ++index) {
        const DeviceRecord& device = sorted_.at(index);
        if (anyPending && flow_.isPending(device.hwid))
            continue;
        ++count;
        ++kinds.at(size_t(kinds_[size_t(index)]));
        staleCount += isStaleDevice(device, thisHwid, time);
        anyCountry = anyCountry || device.country.has_value();
    }

    showPlaces(count, staleCount);
    setShown(progress_, flow_.refreshing());
    setShown(list_, count > 0);
    setShown(empty_, count == 0);
    setShown(credit_, anyCountry);
    showUndoStrip();
    error_->setText(flow_.error());

    filter_->setCounts(kinds);
    cards_->setDevices(shownList(sortedAgain), time);
}

/// Most notifications are of other changes, after which the same list keeps its order and its kinds.
bool DeviceListView::sortList(const DeviceList& list, const std::optional<QString>& thisHwid)
{
    if (list.isSharedWith(sortedFrom_) && thisHwid == sortedFor_)
        return false;
    sortedFrom_ = list;
    sortedFor_ = thisHwid;
    sorted_ = sortDevices(list, thisHwid);
    kinds_ = deviceKinds(sorted_);
    return true;
}

const DeviceList& DeviceListView::shownList(bool sortedAgain)
{
    const DeviceList& pending = flow_.pendingRemovals();
    const auto kind = filter_->chosen();
    if (!sortedAgain && pending.isSharedWith(shownWithout_) && kind == shownKind_)
        return shown_;
    shownWithout_ = pending;
    shownKind_ = kind;
    if (pending.isEmpty() && !kind)
        return shown_ = sorted_;
    shown_ = DeviceList();
    for (qsizetype index = 0; index < sorted_.size(); ++index) {
        if (filter_->admits(kinds_[size_t(index)]) && !flow_.isPending(sorted_.at(index).hwid))
            shown_.append(sorted_.at(index));
    }
    return shown_;
}

DeviceList DeviceListView::staleDevices() const
{
    const Time time = now();
    DeviceList stale;
    for (const DeviceRecord& device : sorted_) {
        if (!flow_.isPending(device.hwid) && isStaleDevice(device, sortedFor_, time))
            stale.append(device);
    }
    return stale;
}

void DeviceListView::showPlaces(qint64 count, qint64 staleCount)
{
    const auto limit = devices_.deviceLimit();
    const bool limitReached = limit >= 1 && count >= *limit;
    const AccountStat places = devicesStat(count, limit, limitReached);
    usedBar_->setLevel(places.bar);
    setTooltip(usedBar_, places.summary);

    const QString text = warningText(limitBlocked_, limitReached, staleCount);
    warning_->setContent(color::kWarning, limitBlocked_ || limitReached ? Icon::info : Icon::history, text);
    setShown(warning_, !text.isEmpty());
    setShown(removeStale_, staleCount > 0);
    removeStale_->setEnabled(!flow_.busy());
}

void DeviceListView::showUndoStrip()
{
    const DeviceList& removed = flow_.pendingRemovals();
    if (removed.size() == 1)
        undoText_->setText(i18n::trArgs("Удалено: {name}", {{"name", deviceDisplayName(removed.first())}}));
    else if (removed.size() > 1)
        undoText_->setText(i18n::trArgs("Удалено устройств: {n}", {{"n", removed.size()}}));
    undo_->setEnabled(!flow_.busy());
    undoStrip_->setOpen(!removed.isEmpty());
}

}  // namespace kivo::ui
