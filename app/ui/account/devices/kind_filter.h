#pragma once

#include "app/ui/account/devices/device_texts.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

class KindFilterChip;

QColor kindColor(DeviceKind kind);

/// Chips that narrow the device list to one kind. They are hidden unless there are several kinds.
class KindFilter : public Box {
public:
    explicit KindFilter(Action onChanged);

    /// Counts the devices by their kinds. A chosen kind of which none is left counts as "all".
    void setKinds(const std::vector<DeviceKind>& kinds);
    bool admits(DeviceKind kind) const { return !active_ || kind == active_; }

private:
    KindFilterChip* all_;
    std::vector<KindFilterChip*> chips_;
    std::optional<DeviceKind> chosen_;
    std::optional<DeviceKind> active_;
};

}  // namespace kivo::ui
