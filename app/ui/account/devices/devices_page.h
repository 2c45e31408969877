#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

inline Task<> confirmAndRefreshSubscription(AppController&)
{
    co_return;
}

}  // namespace kivo::ui
