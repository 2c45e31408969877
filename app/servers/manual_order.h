#pragma once

// The user's order of the list, as server keys. Only the servers that were moved by hand keep their places; the others
// follow the subscription, so that the operator can still add and rearrange them.

#include <QSet>
#include <QStringList>

namespace kivo {

/// For lists without repeats, in linear time for what both begin and end with, and in O(n log n) for the stretch
/// between. Of two elements that have swapped places, it leaves out the one that stands first in `a`.
QStringList longestCommonSubsequence(const QStringList& a, const QStringList& b);

/// The fewest keys of `order` that must have been moved to make it out of `before`.
QSet<QString> movedKeys(const QStringList& order, const QStringList& before);

}  // namespace kivo
