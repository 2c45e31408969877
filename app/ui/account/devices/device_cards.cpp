#include "app/ui/account/devices/device_cards.h"

#include "app/ui/account/devices/device_card.h"
#include "app/ui/account/devices/device_texts.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {

DeviceCards::DeviceCards(DevicesFlow& flow, const Devices& devices, Action onChanged)
    : Box(8), flow_(flow), devices_(devices), onChanged_(std::move(onChanged))
{}

void DeviceCards::setDevices(const DeviceList& list, Time now)
{
    dropUnlisted(list);
    const auto thisHwid = devices_.readOwnHwid();
    for (int index = 0; const DeviceRecord& device : list) {
        if (!entries_.contains(device.hwid))
            entries_.insert(device.hwid, makeEntry(device));
        const auto [card, row] = entries_.value(device.hwid);
        const bool own = device.hwid == thisHwid;
        card->setDevice(device,
                        {.own = own,
                         .isNew = devices_.isNewDevice(device.hwid),
                         .stale = isStaleDevice(device, thisHwid, now),
                         .expanded = expandedHwid_ == device.hwid},
                        now);
        row->setSwipeable(!own && !flow_.busy() && flow_.editingHwid() != device.hwid);
        row->setOpen(swipedHwid_ == device.hwid);
        if (layout()->indexOf(row) != index)
            insert(index, row);
        ++index;
    }
}

DeviceCards::Entry DeviceCards::makeEntry(const DeviceRecord& device)
{
    const QString hwid = device.hwid;
    auto* card = new DeviceCard(flow_, device, [this, hwid] { tapped(hwid); });
    auto* remove = textButton("Удалить"_tr, [card] { card->queueRemoval(); }, Icon::delete_)->tint(color::kWhite);
    auto* row = new SwipeToRevealRow(card, named(remove, "confirm remove " + hwid),
                                     [this, hwid](bool open) { swiped(hwid, open); });
    return {card, named(row, "swipe " + hwid)};
}

void DeviceCards::dropUnlisted(const DeviceList& list)
{
    for (const QString& hwid : entries_.keys()) {
        if (std::ranges::count(list, hwid, &DeviceRecord::hwid) > 0)
            continue;
        discard(entries_.take(hwid).row);
        if (swipedHwid_ == hwid)
            swipedHwid_.reset();
    }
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
