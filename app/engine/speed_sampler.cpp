#include "app/engine/speed_sampler.h"

#include <algorithm>

namespace kivo {
namespace {

constexpr Duration kAveragingTime = 1100ms;
constexpr Duration kHistory = 1h;
constexpr Duration kShortestPeriodOnBattery = 1s;

void appendPoint(SpeedSeries& series, SpeedPoint point)
{
    series.append(point);
    while (point.time - series.first().time > kHistory)
        series.removeFirst();
}

}  // namespace

SpeedSampler::SpeedSampler(Context context, const Tunnel& tunnel, Usage& usage)
    : context_(context), tunnel_(tunnel), usage_(usage)
{
    connect(&context.state, &AppState::changed, this, &SpeedSampler::followState);
    connect(&context.state, &AppState::windowShownChanged, this, &SpeedSampler::followState);
}

void SpeedSampler::setShowGraph(bool shown)
{
    context_.settings.set(&Settings::showGraph, shown);
}

void SpeedSampler::setGraphPeriodMs(int period)
{
    if (std::ranges::count(kTrafficMsChoices, period))
        context_.settings.set(&Settings::trafficMs, period);
}

void SpeedSampler::setGraphMinutes(int minutes)
{
    if (std::ranges::count(kGraphMinutesChoices, minutes) && context_.settings.set(&Settings::graphMinutes, minutes))
        emit graphChanged();
}

void SpeedSampler::resetSpeedGraph()
{
    downloadSeries_.clear();
    uploadSeries_.clear();
    emit graphChanged();
}

bool SpeedSampler::wantsSpeedSamples() const
{
    return context_.settings.showGraph || tunnel_.status() != VpnStatus::disconnected;
}

std::optional<Duration> SpeedSampler::wantedPeriod() const
{
    if (!wantsSpeedSamples() || !context_.state.windowShown())
        return std::nullopt;
    const Duration chosen(context_.settings.trafficMs);
    return context_.state.batterySaver() ? std::max(chosen, kShortestPeriodOnBattery) : chosen;
}

void SpeedSampler::followState()
{
    if (!wantsSpeedSamples() && !downloadSeries_.isEmpty())
        resetSpeedGraph();
    if (tunnel_.status() != VpnStatus::connected)
        window_.clear();
    if (wantedPeriod() == period_)
        return;

    period_ = wantedPeriod();
    window_.clear();
    if (period_)
        timer_.startPeriodic(*period_, [this] { spawn(sampleTraffic()); });
    else
        timer_.stop();
}

Task<> SpeedSampler::sampleTraffic()
{
    if (tunnel_.status() != VpnStatus::connected)
        co_return addPoint(0, 0);
    if (std::exchange(sampling_, true))
        co_return;

    const auto counters = co_await usage_.refreshUsage();
    sampling_ = false;
    if (counters && tunnel_.status() == VpnStatus::connected)
        addSample(*counters);
}

void SpeedSampler::addSample(const TrafficCounters& counters)
{
    const Duration taken = Clock::current().steady();
    if (!window_.isEmpty() && !counters.follows(window_.last().counters))
        window_.clear();
    window_.append({taken, counters});
    while (window_.size() > 2 && taken - window_.first().taken > kAveragingTime)
        window_.removeFirst();

    const Sample& oldest = window_.first();
    const qint64 elapsed = (taken - oldest.taken).count();
    const auto perSecond = [&](qint64 bytes) { return elapsed > 0 ? bytes * 1000 / elapsed : 0; };
    addPoint(perSecond(counters.up - oldest.counters.up), perSecond(counters.down - oldest.counters.down));
}

void SpeedSampler::addPoint(qint64 upload, qint64 download)
{
    appendPoint(uploadSeries_, {now(), upload});
    appendPoint(downloadSeries_, {now(), download});
    emit graphChanged();
}

}  // namespace kivo
