/*
 * Draws a switch for the VPN that shows the steps between off and on as well. setStatus() only
 * sets targets for the colours, the knob and the spinner, and paintEvent() draws whatever values
 * they have reached, so a status that changes midway needs no special care.
 */
#include "app/ui/main/home/connect_button.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

#include <cmath>

namespace kivo::ui {
namespace {

constexpr Duration kChange = 220ms;
constexpr double kKnob = 28;
constexpr double kKnobInset = 4;

// The settled states are named after what a press does, the passing ones after what is going on.
QString nameOf(VpnStatus status)
{
    switch (status) {
    case VpnStatus::connecting:
        return i18n::tr("Подключение");
    case VpnStatus::connected:
        return i18n::tr("Отключить VPN");
    case VpnStatus::disconnecting:
        return i18n::tr("Отключение");
    case VpnStatus::disconnected:
        break;
    }
    return i18n::tr("Подключить VPN");
}

}  // namespace

ConnectButton::ConnectButton(Action action)
    : Tappable(nullptr, std::move(action)),
      track_(this, kChange, color::kRaised),
      border_(this, kChange, color::kOutline),
      knob_(this, kChange, curve::kEaseOutCubic),
      spin_(this, 1400ms)
{
    setFixedSize(64, 36);
    setCheckable(true);
}

void ConnectButton::setStatus(VpnStatus status)
{
    const bool connected = status == VpnStatus::connected;
    const bool connecting = status == VpnStatus::connecting;
    setAccessibleName(nameOf(status));
    setChecked(connected);
    setPaused(status == VpnStatus::disconnecting);
    track_.animateTo(connected ? color::kAccent : connecting ? alpha(color::kAccent, 0.35) : color::kRaised);
    border_.animateTo(connected ? color::kAccent : color::kOutline);
    // The knob moves over as soon as connecting starts; the track takes the full accent only once
    // connected.
    knob_.animateTo(connected || connecting);
    if (connecting)
        spin_.repeat();
    else
        spin_.stop();
}

void ConnectButton::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    painter.drawSurface(
        rect(), {track_.value(), mix(border_.value(), color::kAccent, hover()), radius::kRound, 1 + 1.5 * hover()});

    const double on = knob_.value();
    // At a width of 64 the left edge of the knob runs from 4 to 32, and is at 18 halfway.
    const QRectF knob(std::lerp(kKnobInset, width() - kKnobInset - kKnob, on), kKnobInset, kKnob, kKnob);
    painter.fillRounded(knob, radius::kRound, mix(color::kMuted, color::kWhite, on));
    // With reduced motion the power icon stays in place of the spinner, and the knob and the track
    // alone show that it is connecting.
    if (spin_.running() && !reducedMotion())
        painter.drawSpinner(centeredSquare(knob, 16), color::kAccent, 2, spin_.value());
    else
        painter.drawIcon(centeredSquare(knob, 18), Icon::powerSettingsNew, mix(color::kRaised, color::kAccent, on));
    if (showsFocus(this))
        painter.drawFocusRing(rect(), radius::kRound, color::kWhite);
}

}  // namespace kivo::ui
