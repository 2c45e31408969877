#pragma once

#include "app/engine/usage.h"
#include "app/servers/tunnel.h"

namespace kivo {

struct SpeedPoint {
    Time time;
    qint64 bytesPerSecond = 0;
};

using SpeedSeries = QList<SpeedPoint>;

/// The tunnel's speed, averaged over about a second, and its last hour for the graph. It follows the app's state by
/// itself: it samples while the window is shown and there is a connection or a graph.
class SpeedSampler : public QObject {
    Q_OBJECT

public:
    SpeedSampler(Context context, const Tunnel& tunnel, Usage& usage);

    /// In bytes per second.
    qint64 downloadSpeed() const { return downloadSeries_.isEmpty() ? 0 : downloadSeries_.last().bytesPerSecond; }
    qint64 uploadSpeed() const { return uploadSeries_.isEmpty() ? 0 : uploadSeries_.last().bytesPerSecond; }
    const SpeedSeries& downloadSeries() const { return downloadSeries_; }
    const SpeedSeries& uploadSeries() const { return uploadSeries_; }

    void setShowGraph(bool shown);
    /// Both ignore a value that is not one of the choices.
    void setGraphPeriodMs(int period);
    void setGraphMinutes(int minutes);

    void resetSpeedGraph();

signals:
    /// The speeds, the series or the graph's span have changed. Samples do not go through `AppState::changed`.
    void graphChanged();

private:
    struct Sample {
        Duration taken;
        TrafficCounters counters;
    };

    bool wantsSpeedSamples() const;
    std::optional<Duration> wantedPeriod() const;
    void followState();
    Task<> sampleTraffic();
    void addSample(const TrafficCounters& counters);
    void addPoint(qint64 upload, qint64 download);

    Context context_;
    const Tunnel& tunnel_;
    Usage& usage_;
    Timer timer_;
    std::optional<Duration> period_;
    bool sampling_ = false;
    QList<Sample> window_;
    SpeedSeries downloadSeries_;
    SpeedSeries uploadSeries_;
};

}  // namespace kivo
