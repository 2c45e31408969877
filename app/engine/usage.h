#pragma once

#include "app/engine/core_runner.h"
#include "app/engine/traffic_counters.h"

namespace kivo {

/// This device's traffic through the tunnel, by server name and by day, as the settings keep it. Any number of readers
/// may ask: each byte is counted once.
class Usage {
public:
    Usage(Context context, const CoreRunner& runner) : context_(context), runner_(runner) {}

    /// Reads the running core's counters and adds what is new. None without a core or an answer within 5 s.
    Task<std::optional<TrafficCounters>> refreshUsage();

    /// Keeps the 90 days up to today. The caller saves.
    void pruneDailyUsage();
    /// For the sign-out. The caller saves.
    void clear();

private:
    Task<std::optional<TrafficCounters>> readAndAdd();
    void addUsage(const QString& serverName, qint64 bytes);

    Context context_;
    const CoreRunner& runner_;
    SharedWork<std::optional<TrafficCounters>> reading_;
    int lastCore_ = 0;
    TrafficCounters lastCounters_;
    std::optional<Time> lastUsageSave_;
};

}  // namespace kivo
