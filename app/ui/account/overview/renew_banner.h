#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class GlowUnder;
class IconView;
class Label;
class Tappable;

/// A button to renew the subscription, which counts down its last six days and turns redder. Before that it takes no
/// space.
class RenewBanner : public Box {
public:
    explicit RenewBanner(AppController& controller);

private:
    void refresh();
    void fitLabel();

    const SubscriptionInfo& info_;
    IconView* icon_;
    Label* label_;
    Label* left_;
    Box* pill_;
    Tappable* button_;
    GlowUnder* glow_;
};

}  // namespace kivo::ui
