#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

inline Task<bool> askYesNo(AppController&, bool)
{
    co_return false;
}

inline Task<> confirmAndRefreshSubscription(AppController&)
{
    co_return;
}

}  // namespace kivo::ui
