#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

/// The link reminder of this account, with its actions. It is hidden while there is nothing to remind of.
class LinkReminderView : public Box {
public:
    explicit LinkReminderView(AppController& controller);

private:
    Task<> link();

    AppController& controller_;
    bool linking_ = false;
};

}  // namespace kivo::ui
