#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"
#include "app/ui/main/servers/dashboard_drag_state.h"

namespace kivo::ui {

class ServerGrid;
class ServerGroupHeader;

/// One server block of the home page, "all" or "hidden". It keeps itself up to date, takes no space while it has
/// nothing to show, and scrolls the area around it while a location is dragged near an edge.
class ServerListView : public Box {
public:
    /// `drag` must outlive the view's use; the view does not touch it when it is destroyed.
    ServerListView(AppController& app, DashboardDragState& drag, const QString& blockId);

    /// The page has two columns. This decides which block carries the refresh button.
    void setWide(bool wide);

private:
    QWidget* makeHeaderRow();
    QWidget* makeHint();
    void refresh();
    void showDrag();

    bool isMain() const { return blockId_ == "all"; }
    bool isFirstServerBlock() const;
    bool isCollapsed() const;
    void toggleCollapsed();
    void onHeaderTap();
    void revealTiles();

    AppController& app_;
    DashboardDragState& drag_;
    QString blockId_;
    bool wide_ = false;
    bool hiddenExpanded_ = true;
    Timer revealTimer_;

    ServerGroupHeader* header_ = nullptr;
    QWidget* refreshButton_ = nullptr;
    ServerGrid* grid_;
    QWidget* hint_;
    Box* hintPlace_;
    Box* group_;
    QWidget* placeholder_;
};

}  // namespace kivo::ui
