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
    bool sortList(const DeviceList& list, const std::optional<QString>& thisHwid);
    const DeviceList& shownList(bool sortedAgain);
    DeviceList staleDevices() const;
    void showPlaces(qint64 count, qint64 staleCount);
    void showUndoStrip();

    DevicesFlow& flow_;
    const Devices& devices_;
    bool limitBlocked_;
    // The listed devices in their order, with the kind of each, made again only for another list.
    DeviceList sortedFrom_;
    std::optional<QString> sortedFor_;
    DeviceList sorted_;
    std::vector<DeviceKind> kinds_;
    // The cards' list, made again only when a removal is queued or undone, or the filter changes.
    DeviceList shown_;
    DeviceList shownWithout_;
    std::optional<DeviceKind> shownKind_;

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
