#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class SignInPage : public Box {
public:
    explicit SignInPage(AppController&) {}
};

}  // namespace kivo::ui
