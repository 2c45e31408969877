/*
 * Turns a core's running totals into additions to the stored usage: a reading is compared with the
 * last one remembered here, and the difference goes to the settings' sums.
 */
#include "app/engine/usage.h"

namespace kivo {
namespace {

constexpr int kDaysKept = 90;
constexpr Duration kReadLimit = 5s;
constexpr Duration kSavePeriod = 120s;

}  // namespace

Task<std::optional<TrafficCounters>> Usage::refreshUsage()
{
    return reading_.join([this] { return readAndAdd(); });
}

Task<std::optional<TrafficCounters>> Usage::readAndAdd()
{
    const auto core = runner_.running();
    if (!core)
        co_return std::nullopt;
    const auto counters = co_await orNone(
        withTimeLimit(readCounters(context_.platform.network, core->statsPort, core->countedTags), kReadLimit));
    if (!counters)
        co_return std::nullopt;

    // The last reading is the baseline only while the core is the same and neither counter has
    // fallen. After 100 up and 400 down, a reading of 150 and 600 adds 250; from a new core it
    // adds 750.
    const TrafficCounters counted =
        core->number == lastCore_ && counters->follows(lastCounters_) ? lastCounters_ : TrafficCounters();
    lastCore_ = core->number;
    lastCounters_ = *counters;
    if (const qint64 bytes = counters->up - counted.up + counters->down - counted.down; bytes > 0)
        addUsage(core->serverName, bytes);
    co_return counters;
}

void Usage::addUsage(const QString& serverName, qint64 bytes)
{
    Settings& settings = context_.settings;
    settings.usageByServer[serverName] += bytes;
    settings.usageByDay[localDate(now())][serverName] += bytes;
    settings.usageSince = settings.usageSince.value_or(now());
    settings.shareOwn += bytes;
    if (settings.usageByDay.size() > kDaysKept)
        pruneDailyUsage();

    // The first addition saves at once, a later one only when more than 120 s have passed since
    // the last save here.
    if (!lastUsageSave_ || now() - *lastUsageSave_ > kSavePeriod) {
        lastUsageSave_ = now();
        settings.save();
    }
}

void Usage::pruneDailyUsage()
{
    auto& days = context_.settings.usageByDay;
    // Today is one of the 90 days, so the oldest one kept is 89 days back.
    const QDate oldest = localDate(now()).addDays(1 - kDaysKept);
    days.removeIf([&](const auto& day) { return day.key() < oldest; });
}

void Usage::clear()
{
    context_.settings.usageByServer.clear();
    context_.settings.usageByDay.clear();
    context_.settings.usageSince.reset();
}

}  // namespace kivo
