#pragma once

#include "app/account/pages/devices_flow.h"
#include "app/core/desktop.h"
#include "app/ui/account/devices/device_texts.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class Button;
class DeviceCards;
class KindFilter;
class Label;
class Notice;
class Reveal;
class SegmentBar;

/// The body of the devices page once there is a list: the places in use, a warning about them, the filter, the cards,
/// and the strip that undoes removals.
class DeviceListView : public Box {
public:
    /// `limitBlocked`: this computer has been refused because every place is taken.
    DeviceListView(DevicesFlow& flow, const Devices& devices, Desktop& desktop, bool limitBlocked);

    void refresh();

private:
    QWidget* makeList(Desktop& desktop);
    QWidget* makeUndoStrip();
    void sortList(const DeviceList& list, const std::optional<QString>& thisHwid);
    void showPlaces(qint64 count);
    void showUndoStrip();

    DevicesFlow& flow_;
    const Devices& devices_;
    bool limitBlocked_;
    DeviceList sortedFrom_;
    std::optional<QString> sortedFor_;
    DeviceList sorted_;
    std::vector<DeviceKind> kinds_;
    DeviceList stale_;

    SegmentBar* usedBar_;
    Notice* warning_;
    Button* removeStale_;
    KindFilter* filter_;
    QWidget* progress_;
    DeviceCards* cards_;
    QWidget* list_;
    QWidget* credit_;
    QWidget* empty_;
    Reveal* undoStrip_;
    Label* undoText_;
    Button* undo_;
    Label* error_;
};

}  // namespace kivo::ui
