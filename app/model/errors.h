#pragma once

#include "app/base/error.h"

// Errors whose text is for the user and has been translated by the thrower.

namespace kivo {

/// The tunnel, a core or the service failed.
class VpnError : public Error {
public:
    using Error::Error;
};

/// A server list could not be had.
class SubscriptionError : public Error {
public:
    enum class Cause { answer, network };

    explicit SubscriptionError(const QString& text, Cause cause = Cause::answer) : Error(text), cause_(cause) {}

    /// True when no answer arrived at all, so that another route is worth trying.
    bool network() const { return cause_ == Cause::network; }

private:
    Cause cause_;
};

/// The subscription refuses this device because it has too many.
class DeviceLimitError : public SubscriptionError {
public:
    using SubscriptionError::SubscriptionError;
};

/// Access by invitation has ended.
class AccessRevokedError : public SubscriptionError {
public:
    using SubscriptionError::SubscriptionError;
};

/// The server does not know this device's access grant.
class UnknownGrantError : public SubscriptionError {
public:
    using SubscriptionError::SubscriptionError;
};

}  // namespace kivo
