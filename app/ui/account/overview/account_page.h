#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

/// The account tab: the subscription and its renewal, devices, sharing, linked contacts, support and sign-out. It
/// scrolls by itself and brings its own padding.
class AccountPage : public Box {
public:
    explicit AccountPage(AppController& controller);
};

}  // namespace kivo::ui
