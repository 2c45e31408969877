#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

/// The summary card of the home page: tiles for the term, the traffic and the devices, a bar of account actions, and
/// the reminder to link an e-mail address or Telegram.
class AccountMenu : public Box {
public:
    explicit AccountMenu(AppController& controller);
};

}  // namespace kivo::ui
