#pragma once

#include "app/controller/app_controller.h"

class QWidget;

namespace kivo::ui {

/// The settings page's card of the mode, the autostart, LAN sharing, the kill switch and the speed graph.
QWidget* connectionCard(AppController& controller);

}  // namespace kivo::ui
