#pragma once

#include "app/ui/kit/tappable.h"

#include <optional>

namespace kivo::ui {

class SpinningSyncIcon;

/// A compact sync button. It is disabled while its work runs, with a turning icon, and during the cool-down after
/// it, with a ring that counts the seconds.
class RefreshButton : public Tappable {
public:
    static constexpr Duration kCooldown = 5s;

    RefreshButton(Text tooltip, Action action);

    void setState(bool busy, std::optional<Time> cooldownEnd);

protected:
    void paintContent(Painter& painter) override;

private:
    Duration remaining() const;
    void showState();

    Text tooltip_;
    SpinningSyncIcon* icon_;
    bool busy_ = false;
    std::optional<Time> cooldownEnd_;
    Animation countdown_;
};

}  // namespace kivo::ui
