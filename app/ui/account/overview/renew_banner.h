#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class IconView;
class Label;
class Tappable;

/// A button to renew the subscription, which counts down its last six days and turns redder. Before that it takes no
/// space; otherwise it keeps 8 pixels free below itself.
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
};

}  // namespace kivo::ui
