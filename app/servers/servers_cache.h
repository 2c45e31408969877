#pragma once

// The text in which the last list is kept between runs, so that the app can show it and connect before any download.

#include "app/model/subscription_result.h"

namespace kivo {

/// Whether the cache can keep the server so that its reader takes it back; a list leaves out those it cannot.
bool serversCacheHolds(const ServerEntry& server);

/// None for an empty list.
std::optional<QString> serversCacheText(const ServerList& servers, const SubscriptionInfo& info);

/// The servers that can be read, with the traffic and the expiry; none when no server can, and then `problem`, when
/// given, says why.
std::optional<SubscriptionResult> readServersCache(const QString& text, QString* problem = nullptr);

}  // namespace kivo
