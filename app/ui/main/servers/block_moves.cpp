/*
 * Moves a home page block to the other column or, while it is dragged, swaps it with another block
 * of its column, in both cases by editing a copy of the stored layout and writing it back
 * normalized.
 */
#include "app/ui/main/servers/block_moves.h"

#include <algorithm>
#include <utility>

namespace kivo::ui {
namespace {

void setHomeBlocks(Settings& settings, const HomeBlocks& blocks)
{
    settings.set(&Settings::homeBlocks, normalizeHomeBlocks(blocks.left, blocks.right));
}

}  // namespace

MenuEntry moveBlockEntry(const Settings& settings, const QString& id)
{
    return settings.homeBlocks.left.contains(id) ? menuEntry("move", Icon::arrowForward, "В правую часть"_tr)
                                                 : menuEntry("move", Icon::arrowBack, "В левую часть"_tr);
}

void moveHomeBlock(Settings& settings, const QString& id)
{
    HomeBlocks blocks = settings.homeBlocks;
    // Chosen before the removals, because afterwards neither column contains the id. An id found
    // in neither goes to the left.
    QStringList& target = blocks.left.contains(id) ? blocks.right : blocks.left;
    blocks.left.removeAll(id);
    blocks.right.removeAll(id);
    // In this column order, "all" goes above "hidden": [a, hidden] becomes [a, all, hidden].
    const bool aboveHidden = id == "all" && target.contains("hidden");
    target.insert(aboveHidden ? target.indexOf("hidden") : target.size(), id);
    setHomeBlocks(settings, blocks);
}

void dragHomeBlock(Settings& settings, DashboardDragState& drag, const QString& id, QPoint globalPosition)
{
    HomeBlocks blocks = settings.homeBlocks;
    QStringList& column = blocks.left.contains(id) ? blocks.left : blocks.right;
    const auto other = std::ranges::find_if(column, [&](const QString& candidate) {
        return candidate != id && liesIn(drag.blocks.value(candidate), globalPosition);
    });
    const bool overOther = other != column.end();
    // Stores the new overlap and tests the old one, so only entering a block swaps. Otherwise, a
    // pointer still over the other block would swap them back on its next move.
    if (std::exchange(drag.swapLatch, overOther) || !overOther)
        return;
    std::iter_swap(other, std::ranges::find(column, id));
    setHomeBlocks(settings, blocks);
}

}  // namespace kivo::ui
