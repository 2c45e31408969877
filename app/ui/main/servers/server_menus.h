#pragma once

#include "app/servers/servers.h"

// The context menus of the server list. Each opens at a global position and applies the choice.
namespace kivo::ui {

/// Of a block's header: the form of the list, the block's column and, for the main group, its order.
Task<> showServerListMenu(Settings& settings, ServerOrder& order, QString blockId, QPoint position);
Task<> showServerMenu(Servers& servers, ServerEntry server, QPoint position);

}  // namespace kivo::ui
