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
    removeStale_ = textButton("Удалить старые"_tr, [this] { flow_.queueRemovals(stale_); });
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
    sortList(flow_.shownDevices().value_or(DeviceList()), thisHwid);
    const DeviceList& list = sorted_;
    stale_ = list;
    stale_.removeIf([&](const DeviceRecord& device) { return !isStaleDevice(device, thisHwid, time); });

    showPlaces(list.size());
    setShown(progress_, flow_.refreshing());
    setShown(list_, !list.isEmpty());
    setShown(empty_, list.isEmpty());
    setShown(credit_, std::ranges::any_of(list, [](const DeviceRecord& device) { return device.country.has_value(); }));
    showUndoStrip();
    error_->setText(flow_.error());

    filter_->setKinds(kinds_);
    DeviceList shown;
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (filter_->admits(kinds_[index]))
            shown.append(list[index]);
    }
    cards_->setDevices(shown.size() == list.size() ? list : shown, time);
}

/// Most notifications are of other changes, after which the same list keeps its order and its kinds.
void DeviceListView::sortList(const DeviceList& list, const std::optional<QString>& thisHwid)
{
    if (list.isSharedWith(sortedFrom_) && thisHwid == sortedFor_)
        return;
    sortedFrom_ = list;
    sortedFor_ = thisHwid;
    sorted_ = sortDevices(list, thisHwid);
    kinds_.clear();
    kinds_.reserve(sorted_.size());
    for (const DeviceRecord& device : std::as_const(sorted_))
        kinds_.push_back(deviceKind(device));
}

void DeviceListView::showPlaces(qint64 count)
{
    const auto limit = devices_.deviceLimit();
    const bool limitReached = limit >= 1 && count >= *limit;
    const AccountStat places = devicesStat(count, limit, limitReached);
    usedBar_->setLevel(places.bar);
    setTooltip(usedBar_, places.summary);

    const QString text = warningText(limitBlocked_, limitReached, stale_.size());
    warning_->setContent(color::kWarning, limitBlocked_ || limitReached ? Icon::info : Icon::history, text);
    setShown(warning_, !text.isEmpty());
    setShown(removeStale_, !stale_.isEmpty());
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
