/*
 * Switches a sync button between ready, busy and cooling down. The owner reports the state through
 * setState, which starts or stops the countdown and lets showState update the icon, tooltip and
 * enabled state. Each frame of the countdown repaints the ring and ends the cool-down by calling
 * setState again.
 */
#include "app/ui/kit/refresh_button.h"

#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"
#include "app/ui/kit/status_views.h"
#include "app/ui/kit/tooltip.h"

#include <algorithm>

namespace kivo::ui {

RefreshButton::RefreshButton(Text tooltip, Action action)
    : Tappable(nullptr, std::move(action)),
      tooltip_(std::move(tooltip)),
      icon_(new SpinningSyncIcon),
      countdown_(this, kCooldown)
{
    setFixedSize(32, 32);
    setOnlyChild(this, centered(icon_));
    on({.radius = radius::kRound});
    countdown_.onFrame = [this] {
        if (remaining() == 0ms || !countdown_.running())
            setState(busy_, std::nullopt);
        update();
    };
    showState();
}

void RefreshButton::setState(bool busy, std::optional<Time> cooldownEnd)
{
    constexpr Duration kTooShortToShow = 80ms;
    // Work in progress goes before a cool-down, and one that is over or nearly so would only
    // flicker.
    if (busy || (cooldownEnd && *cooldownEnd - now() <= kTooShortToShow))
        cooldownEnd.reset();
    // Keeps a repeated report from starting the countdown again.
    if (busy == busy_ && cooldownEnd == cooldownEnd_)
        return;

    busy_ = busy;
    cooldownEnd_ = cooldownEnd;
    if (cooldownEnd)
        countdown_.play();
    else
        countdown_.stop();
    showState();
}

void RefreshButton::paintContent(Painter& painter)
{
    if (!cooldownEnd_)
        return;
    const QRectF ring = centeredSquare(rect(), 22);
    // The button is disabled now, but its countdown is drawn at full strength.
    painter.setOpacity(1);
    painter.drawRing(ring, color::kOutline, 2.5);
    painter.drawRing(ring, color::kAccent, 2.5, 0, double(remaining().count()) / double(kCooldown.count()));
    // Rounded up, so 4.2 seconds show as 5 and 0 doesn't appear while time is left.
    painter.drawLabel(ring, QString::number(std::chrono::ceil<std::chrono::seconds>(remaining()).count()),
                      type::kTiny.bold().in(color::kAccent), Qt::AlignHCenter);
}

Duration RefreshButton::remaining() const
{
    return cooldownEnd_ ? std::clamp(*cooldownEnd_ - now(), 0ms, kCooldown) : 0ms;
}

void RefreshButton::showState()
{
    setEnabled(!busy_ && !cooldownEnd_);
    icon_->setBusy(busy_);
    icon_->setVisible(!cooldownEnd_);
    setTooltip(this, cooldownEnd_ ? "Обновить можно, когда закончится отсчёт"_tr : tooltip_);
    update();
}

}  // namespace kivo::ui
