#include "app/servers/manual_order.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kivo {

QStringList longestCommonSubsequence(const QStringList& a, const QStringList& b)
{
    QHash<QString, qsizetype> positionInB;
    for (qsizetype i = 0; i < b.size(); ++i)
        positionInB.insert(b[i], i);

    // A common subsequence is a rising run of positions in b. piles[n] holds, in rising order, the positions at which
    // a longest run of n + 1 elements begins.
    std::vector<std::vector<qsizetype>> piles;
    for (auto key = a.rbegin(); key != a.rend(); ++key) {
        const qsizetype position = positionInB.value(*key, -1);
        if (position < 0)
            continue;
        const auto pile = std::ranges::partition_point(piles, [&](const auto& p) { return p.back() > position; });
        (pile == piles.end() ? piles.emplace_back() : *pile).push_back(position);
    }

    QStringList common;
    qsizetype position = -1;
    for (auto pile = piles.rbegin(); pile != piles.rend(); ++pile) {
        position = *std::ranges::upper_bound(*pile, position);
        common.append(b[position]);
    }
    return common;
}

QSet<QString> movedKeys(const QStringList& order, const QStringList& before)
{
    QSet<QString> moved(order.begin(), order.end());
    for (const QString& kept : longestCommonSubsequence(order, before))
        moved.remove(kept);
    return moved;
}

QStringList withMovedKeys(const QStringList& natural, const QStringList& saved, const QSet<QString>& moved)
{
    const QSet<QString> placed = QSet(saved.begin(), saved.end()) & moved;
    QStringList others = natural;
    others.removeIf([&](const QString& key) { return placed.contains(key); });

    QStringList keys;
    for (const QString& key : saved)
        keys.append(placed.contains(key) ? key : others.takeFirst());
    return keys + others;
}

}  // namespace kivo
