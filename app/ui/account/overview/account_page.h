#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class AccountPage : public Box {
public:
    explicit AccountPage(AppController&) {}
};

}  // namespace kivo::ui
