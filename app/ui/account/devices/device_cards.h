#pragma once

#include "app/account/pages/devices_flow.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

class DeviceCard;
class SwipeToRevealRow;

/// A column of device cards, of which at most one is unfolded and at most one swiped open. A card lives for as long as
/// its device is listed, so a new list disturbs neither typing nor dragging.
class DeviceCards : public Box {
public:
    /// `onChanged` asks for another `setDevices`.
    DeviceCards(DevicesFlow& flow, const Devices& devices, Action onChanged);

    void setDevices(const DeviceList& list, Time now);

private:
    struct Entry {
        DeviceCard* card;
        SwipeToRevealRow* row;
    };

    Entry makeEntry(const DeviceRecord& device);
    void dropUnlisted(const DeviceList& list);
    void tapped(const QString& hwid);
    void swiped(const QString& hwid, bool open);

    DevicesFlow& flow_;
    const Devices& devices_;
    Action onChanged_;
    QHash<QString, Entry> entries_;
    std::optional<QString> expandedHwid_;
    std::optional<QString> swipedHwid_;
};

}  // namespace kivo::ui
