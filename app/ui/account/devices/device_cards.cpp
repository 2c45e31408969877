#include "app/ui/account/devices/device_cards.h"

#include "app/ui/account/devices/device_card.h"
#include "app/ui/account/devices/device_texts.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

DeviceCard* cardIn(const QWidget* row)
{
    for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* card = dynamic_cast<DeviceCard*>(child))
            return card;
    }
    throw std::logic_error("a device's row without its card");
}

}  // namespace

DeviceCards::DeviceCards(DevicesFlow& flow, const Devices& devices, Action onChanged)
    : KeyedColumn(8, {.spares = false, .ends = false}), flow_(flow), devices_(devices), onChanged_(std::move(onChanged))
{}

void DeviceCards::setDevices(const DeviceList& list, Time now)
{
    now_ = now;
    const auto thisHwid = devices_.readOwnHwid();
    if (list.isSharedWith(given_) && std::exchange(thisHwid_, thisHwid) == thisHwid)
        return showAgain();
    thisHwid_ = thisHwid;
    given_ = list;
    QStringList hwids;
    hwids.reserve(list.size());
    for (const DeviceRecord& device : list)
        hwids.append(device.hwid);
    setKeys(hwids);
    list_ = list;
    if (keys().size() != list.size()) {
        // The first of those that share a hwid stands for them all.
        QSet<QString> seen;
        list_.removeIf([&](const DeviceRecord& device) {
            const bool again = seen.contains(device.hwid);
            seen.insert(device.hwid);
            return again;
        });
    }
    if (swipedHwid_ && !keys().contains(*swipedHwid_))
        swipedHwid_.reset();
    showAgain();
}

QWidget* DeviceCards::makeRow(qsizetype index)
{
    const QString hwid = keys()[index];
    auto* card = new DeviceCard(flow_, list_.at(index), [this, hwid] { tapped(hwid); });
    auto* remove = textButton("Удалить"_tr, [card] { card->queueRemoval(); }, Icon::delete_)->tint(color::kWhite);
    auto* row = new SwipeToRevealRow(card, named(remove, "confirm remove " + hwid),
                                     [this, hwid](bool open) { swiped(hwid, open); });
    bindRow(row, index);
    return named(row, "swipe " + hwid);
}

void DeviceCards::bindRow(QWidget* row, qsizetype index)
{
    const DeviceRecord& device = list_.at(index);
    const QString& hwid = device.hwid;
    const bool own = hwid == thisHwid_;
    cardIn(row)->setDevice(device,
                           {.own = own,
                            .isNew = devices_.isNewDevice(hwid),
                            .stale = isStaleDevice(device, thisHwid_, now_),
                            .expanded = expandedHwid_ == hwid},
                           now_);
    auto* swipe = static_cast<SwipeToRevealRow*>(row);
    swipe->setSwipeable(!own && !flow_.busy() && flow_.editingHwid() != hwid);
    swipe->setOpen(swipedHwid_ == hwid);
}

bool DeviceCards::keepsRow(Id id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    const QString& hwid = keys()[index];
    return expandedHwid_ == hwid || swipedHwid_ == hwid || flow_.editingHwid() == hwid || flow_.busyHwid() == hwid;
}

/// A card without a line of details is lower.
int DeviceCards::kindOf(qsizetype index) const
{
    const DeviceRecord& device = list_.at(index);
    return device.country || device.viaVpn || device.clientName || device.platform;
}

void DeviceCards::tapped(const QString& hwid)
{
    if (swipedHwid_ == hwid)
        return swiped(hwid, false);
    expandedHwid_ = expandedHwid_ == hwid ? std::nullopt : std::optional(hwid);
    onChanged_();
}

void DeviceCards::swiped(const QString& hwid, bool open)
{
    if (open)
        swipedHwid_ = hwid;
    else if (swipedHwid_ == hwid)
        swipedHwid_.reset();
    onChanged_();
}

}  // namespace kivo::ui
