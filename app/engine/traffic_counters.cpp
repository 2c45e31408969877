/*
 * Asks a core on this machine for its metrics over loopback HTTP and adds up the uplink and
 * downlink bytes of the outbounds whose tags are wanted.
 */
#include "app/engine/traffic_counters.h"

#include "app/net/http_client.h"

namespace kivo {

std::optional<TrafficCounters> parseCounters(const QByteArray& document, const QSet<QString>& tags)
{
    const Json metrics = json::parse(document).value_or(Json());
    std::optional<TrafficCounters> sums;
    for (const auto& [tag, counters] : json::members(json::member(json::member(metrics, "stats"), "outbound"))) {
        if (!tags.contains(QString::fromStdString(tag)))
            continue;
        // The sum comes into being at the first matching tag, so a document without a match gives
        // none and not zeros. A matching outbound that lacks a counter adds 0.
        sums = sums.value_or(TrafficCounters());
        sums->up += json::integer(json::member(counters, "uplink")).value_or(0);
        sums->down += json::integer(json::member(counters, "downlink")).value_or(0);
    }
    return sums;
}

Task<std::optional<TrafficCounters>> readCounters(Network& network, quint16 statsPort, QSet<QString> tags)
{
    constexpr Duration kLimit = 2s;
    const HttpClient client(network, kLimit);
    const Url url = Url::of(QString("http://127.0.0.1:%1/debug/vars").arg(statsPort));
    const auto answer = co_await orNone(client.fetch({url}, HttpLimits::each(kLimit)));
    co_return answer ? parseCounters(answer->body, tags) : std::nullopt;
}

}  // namespace kivo
