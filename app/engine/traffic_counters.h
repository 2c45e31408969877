#pragma once

#include "app/platform/network.h"

#include <QSet>

namespace kivo {

/// The bytes that a core has carried through the tunnel since it started.
struct TrafficCounters {
    qint64 up = 0;
    qint64 down = 0;

    /// Counters never fall while a core lives.
    bool follows(const TrafficCounters& earlier) const { return up >= earlier.up && down >= earlier.down; }
    bool operator==(const TrafficCounters&) const = default;
};

/// The sums over the outbounds with these tags in a core's metrics document; none when it has none of them.
std::optional<TrafficCounters> parseCounters(const QByteArray& document, const QSet<QString>& tags);

/// None on any failure.
Task<std::optional<TrafficCounters>> readCounters(Network& network, quint16 statsPort, QSet<QString> tags);

}  // namespace kivo
