#pragma once

#include "app/ui/account/devices/device_texts.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

#include <array>

namespace kivo::ui {

class KindFilterChip;

QColor kindColor(DeviceKind kind);

/// Chips that narrow the device list to one kind. They are hidden unless there are several kinds.
class KindFilter : public Box {
public:
    explicit KindFilter(Action onChanged);

    /// How many devices of each kind there are, by the kind's place in `DeviceKind`.
    using Counts = std::array<qsizetype, 4>;

    /// A chosen kind of which none is left counts as "all".
    void setCounts(const Counts& counts);
    bool admits(DeviceKind kind) const { return !active_ || kind == active_; }
    /// None for all.
    std::optional<DeviceKind> chosen() const { return active_; }

private:
    KindFilterChip* all_;
    std::vector<KindFilterChip*> chips_;
    std::optional<DeviceKind> chosen_;
    std::optional<DeviceKind> active_;
};

}  // namespace kivo::ui
