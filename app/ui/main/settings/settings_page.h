#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

/// Every setting that is not on the home page. It keeps no state: each row shows what the controller holds.
class SettingsPage : public Box {
public:
    explicit SettingsPage(AppController& controller);
};

}  // namespace kivo::ui
