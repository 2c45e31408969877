/*
 * Builds the layout by using up one list of unplaced ids, so unknown and repeated ids drop out.
 */
#include "app/model/home_blocks.h"

namespace kivo {
namespace {

/// Takes the wanted ids out of those that have no place yet.
QStringList place(const QStringList& wanted, QStringList& unplaced)
{
    QStringList column;
    for (const auto& id : wanted) {
        if (unplaced.removeOne(id))
            column.append(id);
    }
    return column;
}

void orderServerBlocks(QStringList& column)
{
    const auto all = column.indexOf("all");
    const auto hidden = column.indexOf("hidden");
    // An absent block has index -1, so a column that lacks either one is left alone.
    if (hidden >= 0 && hidden < all)
        column.swapItemsAt(hidden, all);
}

}  // namespace

HomeBlocks normalizeHomeBlocks(const QStringList& left, const QStringList& right)
{
    const HomeBlocks standard;
    QStringList unplaced = standard.left + standard.right;
    // The left column is served first and keeps an id wanted in both. Left {"all"} with an empty
    // right ends as {"all", "speed", "graph"} and {"hidden"}.
    HomeBlocks blocks{place(left, unplaced), place(right, unplaced)};
    blocks.left += place(standard.left, unplaced);
    blocks.right += place(standard.right, unplaced);
    orderServerBlocks(blocks.left);
    orderServerBlocks(blocks.right);
    return blocks;
}

}  // namespace kivo
