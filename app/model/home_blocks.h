#pragma once

#include <QStringList>

namespace kivo {

/// The ids of the home page's movable blocks, by column.
struct HomeBlocks {
    QStringList left{"speed", "graph"};
    QStringList right{"all", "hidden"};

    bool operator==(const HomeBlocks&) const = default;
};

/// Every known block exactly once, and within a column the server list above the hidden servers.
HomeBlocks normalizeHomeBlocks(const QStringList& left, const QStringList& right);

}  // namespace kivo
