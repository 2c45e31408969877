#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class DeviceShareBlock;
class Label;
class ShareBarRow;

/// The home page's card of this device's all-time traffic: its six largest servers and the rest.
class ServerShareCard : public Box {
public:
    explicit ServerShareCard(const AppController& controller);

private:
    void refresh(const Settings& settings, const SubscriptionInfo& subscription);

    Label* total_;
    Label* since_;
    std::array<ShareBarRow*, 6> rows_{};
    ShareBarRow* rest_;
    DeviceShareBlock* deviceShare_;
};

}  // namespace kivo::ui
