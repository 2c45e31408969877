#pragma once

#include "app/model/subscription_result.h"

#include <QString>

#include <optional>

namespace kivo {

/// Adds to a downloaded list what the panel's JSON configurations give: templates, auto groups, spares and rules.
/// Whatever cannot be used becomes one of the template set's `reasons`; nothing fails. It touches no shared state, so
/// it may run on a worker thread.
SubscriptionResult mergeSubscriptionJson(SubscriptionResult result, const std::optional<QString>& jsonText);

}  // namespace kivo
