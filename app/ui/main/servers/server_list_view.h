#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"
#include "app/ui/main/servers/dashboard_drag_state.h"

namespace kivo::ui {

/// One server block of the home page, "all" or "hidden". It keeps itself up to date, takes no space while it has
/// nothing to show, and scrolls the area around it while a location is dragged near an edge.
class ServerListView : public Box {
public:
    /// `drag` must outlive the view's use; the view does not touch it when it is destroyed.
    ServerListView(AppController& app, DashboardDragState& drag, const QString& blockId);

    /// The page has two columns. This decides which block carries the refresh button.
    void setWide(bool wide);
};

}  // namespace kivo::ui
