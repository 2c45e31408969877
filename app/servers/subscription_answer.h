#pragma once

#include "app/model/errors.h"
#include "app/model/subscription_result.h"

#include <functional>

namespace kivo {

/// The first value of the answer's header with this lower-case name.
using HeaderLookup = std::function<std::optional<QString>(const char* name)>;

/// The servers, notes and account figures of one answer, without templates. Throws SubscriptionError, or its kind
/// DeviceLimitError, when the answer refuses or has nothing to offer.
SubscriptionResult readSubscriptionAnswer(const QString& body, const HeaderLookup& header, qint64 status);

/// The part of reading that grows with the list: the servers and notes of the body. It touches no shared state, so it
/// may run on a worker.
SubscriptionResult readSubscriptionBody(const QString& body);
/// The rest, on what `readSubscriptionBody` gave.
SubscriptionResult judgeSubscriptionAnswer(SubscriptionResult result, const HeaderLookup& header, qint64 status);

/// For a status that has no meaning of its own.
SubscriptionError statusError(qint64 status);

}  // namespace kivo
