#pragma once

#include "app/base/clock.h"

namespace kivo {

/// How near the end of the subscription is.
enum class RenewLevel { none, soon, close, last, expired };

inline RenewLevel expiryLevel(std::optional<Time> end, Time now)
{
    if (!end)
        return RenewLevel::none;
    if (*end <= now)
        return RenewLevel::expired;
    const auto days = (*end - now) / 24h;
    return days < 2 ? RenewLevel::last : days < 4 ? RenewLevel::close : days < 6 ? RenewLevel::soon : RenewLevel::none;
}

}  // namespace kivo
