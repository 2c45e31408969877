/*
 * Keeps the last address that `fetchDirectAddress` returned and serves it for 30 minutes. A fetch
 * that fails or takes too long leaves the earlier address and its age as they were.
 */
#include "app/engine/direct_address.h"

#include "app/base/log.h"
#include "app/engine/exit_info.h"

namespace kivo {
namespace {

constexpr Duration kDetectionLimit = 1500ms;
constexpr Duration kLifetime = 30min;

}  // namespace

Task<std::optional<IpAddress>> DirectAddress::detectDirectAddress()
{
    // Taken before the request, so that the 30 minutes count from the question, not from the
    // answer.
    const Time began = now();
    const Stopwatch stopwatch;
    if (const auto address = co_await orNone(withTimeLimit(fetchDirectAddress(network_), kDetectionLimit))) {
        address_ = address;
        detectedAt_ = began;
    }
    logLine(QString("vpn: direct address %1 in %2 ms")
                .arg(recent() ? "known" : "unknown")
                .arg(stopwatch.elapsed().count()));
    co_return recent();
}

std::optional<IpAddress> DirectAddress::recent() const
{
    return now() - detectedAt_ < kLifetime ? address_ : std::nullopt;
}

}  // namespace kivo
