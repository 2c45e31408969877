#pragma once

#include "app/core/settings.h"
#include "app/ui/kit/menus.h"
#include "app/ui/main/servers/dashboard_drag_state.h"

// How the user rearranges the blocks of the home page. A change is saved and notified.
namespace kivo::ui {

/// The menu entry "move", which offers the other column.
MenuEntry moveBlockEntry(const Settings& settings, const QString& id);
/// Puts the block at the end of the other column.
void moveHomeBlock(Settings& settings, const QString& id);
/// For each move of a dragged block: swaps it, once per pass, with the block of its column under the pointer.
void dragHomeBlock(Settings& settings, DashboardDragState& drag, const QString& id, QPoint globalPosition);

}  // namespace kivo::ui
