#pragma once

#include "app/engine/connection.h"
#include "app/ui/kit/animation.h"
#include "app/ui/main/servers/dashboard_drag_state.h"

namespace kivo::ui {

class Halo;
class ScrollArea;

/// Scrolls the column that holds the status card. Over its bottom edge float a pill that leads back to the card once
/// that has scrolled away and, while a location is dragged, the zone that hides it.
class HomeScrollView : public QWidget {
public:
    HomeScrollView(const AppState& state, const Connection& connection, DashboardDragState& drag, QWidget* content,
                   const QWidget* statusCard);

    void setOffersDropZone(bool offers) { offersDropZone_ = offers; }
    void setBarOnLeft(bool left);

private:
    QWidget* makePill(const AppState& state, const Connection& connection);
    bool shouldShowPill() const;
    void updatePill();
    void placeOverlays();
    bool event(QEvent* event) override;

    const QWidget* statusCard_;
    ScrollArea* area_;
    QWidget* dropZone_;
    QWidget* pill_;
    Halo* pillShadow_;
    Animation bounce_{this, 900ms};
    bool offersDropZone_ = true;
};

}  // namespace kivo::ui
