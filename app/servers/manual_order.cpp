#include "app/servers/manual_order.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kivo {
namespace {

/// The subsequence by patience sorting.
QStringList longestByPiles(const QStringList& a, const QStringList& b)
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

/// How many keys both lists begin with, and how many of the rest they both end with. What both lists begin and end
/// with belongs to their longest common subsequence, and a drag leaves all but a stretch of the list as it was. As
/// neither list repeats a key, no key of those ends can pair with one of the stretch between them.
std::pair<qsizetype, qsizetype> commonEnds(const QStringList& a, const QStringList& b)
{
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    return {head, tail};
}

}  // namespace

QStringList longestCommonSubsequence(const QStringList& a, const QStringList& b)
{
    const auto [head, tail] = commonEnds(a, b);
    QStringList common = a.first(head);
    common += longestByPiles(a.sliced(head, a.size() - head - tail), b.sliced(head, b.size() - head - tail));
    common += a.last(tail);
    return common;
}

QSet<QString> movedKeys(const QStringList& order, const QStringList& before)
{
    const auto [head, tail] = commonEnds(order, before);
    const QStringList stretch = order.sliced(head, order.size() - head - tail);
    const QStringList was = before.sliced(head, before.size() - head - tail);
    // A drag takes one key from one end of the stretch to the other, and only that key has moved. Of two that have
    // swapped places, the first of the new order has.
    if (stretch.size() == was.size() && stretch.size() >= 2) {
        if (std::equal(stretch.begin() + 1, stretch.end(), was.begin()))
            return {stretch.first()};
        if (std::equal(stretch.begin(), stretch.end() - 1, was.begin() + 1))
            return {stretch.last()};
    }
    QSet<QString> moved(stretch.begin(), stretch.end());
    for (const QString& kept : longestByPiles(stretch, was))
        moved.remove(kept);
    return moved;
}

}  // namespace kivo
