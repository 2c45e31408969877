#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class SettingsPage : public Box {
public:
    explicit SettingsPage(AppController&) {}
};

}  // namespace kivo::ui
