#pragma once

// What the sheet's tabs and the home page's cards have in common.

#include "app/controller/app_controller.h"
#include "app/ui/kit/text.h"
#include "app/ui/shared/traffic/traffic_figures.h"

class QWidget;

namespace kivo::ui {

/// What the cabinet has reported; nothing while signed out.
DaySeries accountDays(const Settings& settings);

/// Why there are no days to show. Empty while they are being fetched.
QString noDaysNote(const Settings& settings, const TrafficDays& fetcher);

/// Since when this device's all-time figures count.
QString countedSinceNote(const Settings& settings);

/// `keepFresh` for a view of this device's counters: it also follows the traffic, once a second while connected.
void keepUsageFresh(QWidget* view, const AppController& controller, Action refresh);

}  // namespace kivo::ui
