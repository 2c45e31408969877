#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

/// The e-mail address and the Telegram user of the account, each with a button to link it while it is missing.
class AccountLinksCard : public Box {
public:
    explicit AccountLinksCard(AppController& controller);
};

}  // namespace kivo::ui
