/*
 * Announces a change of the shared drag state only when a value differs, and tests whether a
 * global point lies in a visible widget.
 */
#include "app/ui/main/servers/dashboard_drag_state.h"

namespace kivo::ui {

void DashboardDragState::setDrag(bool active, bool overHidden)
{
    if (active == dragActive_ && overHidden == overHidden_)
        return;
    dragActive_ = active;
    overHidden_ = overHidden;
    emit changed();
}

bool liesIn(const QWidget* widget, QPoint globalPosition)
{
    return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(globalPosition));
}

}  // namespace kivo::ui
