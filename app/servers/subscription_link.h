#pragma once

#include "app/base/url.h"

namespace kivo {

/// The link, trimmed and parsed. Throws SubscriptionError, with a text for the user, unless it is an https link on the
/// operator's subscription host.
Url checkSubscriptionLink(const QString& text);

/// Where the panel publishes the JSON configurations of a link.
Url jsonAddressOf(Url link);

/// The error's text without the link's path and query, which are the subscriber's secret.
QString shortNetworkError(const std::exception& error, const Url& link);

}  // namespace kivo
