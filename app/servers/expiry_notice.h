#pragma once

#include "app/core/context.h"

namespace kivo {

/// Tells the user on the desktop that the subscription is about to end: once for each of its last four days, and again
/// when a renewal has moved the date.
void notifyExpirySoon(Context context, std::optional<Time> expiry);

}  // namespace kivo
