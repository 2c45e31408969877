#pragma once

// The requests for a server list, each on one route: direct, or through the fetch core at `proxyPort`. They fail with
// SubscriptionError, whose `network` tells whether another route is worth trying.

#include "app/base/sequencing.h"
#include "app/core/desktop.h"
#include "app/model/subscription_result.h"
#include "app/platform/platform.h"

namespace kivo {

struct SubscriptionRoute {
    Platform platform;
    DeviceIdentity identity;
    std::optional<quint16> proxyPort;
    /// No request is made once a newer link or a sign-out has superseded it: the flow unwinds with `Abandoned`.
    Generation::Ticket request;
};

/// What a download adds to the servers of an answer: the panel's templates, the links that the core cannot take and the
/// text that caches the list. Each grows with the list, so it is made on workers.
Task<SubscriptionResult> completeSubscriptionResult(SubscriptionResult result, std::optional<QString> jsonText);
/// Its work, done where it is called. The servers that the cache could not keep are left out, and `unstorable` tells
/// how many.
SubscriptionResult completedSubscriptionResult(SubscriptionResult result, const std::optional<QString>& jsonText,
                                               qsizetype& unstorable);

/// The list behind a link, with the panel's templates when those can be had too.
Task<SubscriptionResult> fetchSubscriptionLink(SubscriptionRoute route, QString link);

/// The list that the cabinet seals for a grant.
Task<SubscriptionResult> fetchGrantServers(SubscriptionRoute route, QString grant, QString deviceKey);

}  // namespace kivo
