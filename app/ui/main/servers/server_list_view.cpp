#include "app/ui/main/servers/server_list_view.h"

namespace kivo::ui {

ServerListView::ServerListView(AppController&, DashboardDragState& drag, const QString& blockId)
{
    drag.blocks.insert(blockId, this);
}

void ServerListView::setWide(bool) {}

}  // namespace kivo::ui
