#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"
#include "app/ui/main/servers/dashboard_drag_state.h"

// The home page's blocks other than the server lists, each with its menu.
namespace kivo::ui {

/// The width of the left column, and of the cards in either column.
inline constexpr int kBlockWidth = 388;

/// The speed graph, which can be dragged past the other blocks of its column.
QWidget* graphBlock(AppController& app, DashboardDragState& drag);

/// The statistics card "days" or "usage".
QWidget* homeCardView(AppController& app, const QString& id);

}  // namespace kivo::ui
