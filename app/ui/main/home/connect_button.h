#pragma once

#include "app/model/enums.h"
#include "app/ui/kit/tappable.h"

namespace kivo::ui {

/// The big switch of the status card. It rests while the VPN is disconnecting.
class ConnectButton : public Tappable {
public:
    explicit ConnectButton(Action action);

    void setStatus(VpnStatus status);

private:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override;

    ColorTween track_;
    ColorTween border_;
    Tween knob_;
    Animation spin_;
};

}  // namespace kivo::ui
