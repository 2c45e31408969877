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

    /// `reason` says for the log what went wrong where the user's text does not, such as the error beneath it.
    explicit SubscriptionError(const QString& text, Cause cause = Cause::answer, const QString& reason = {})
        : Error(text), cause_(cause), reason_(reason.isEmpty() ? text : reason)
    {}

    /// True when no answer arrived at all, so that another route is worth trying.
    bool network() const { return cause_ == Cause::network; }

    QString reason() const { return reason_; }

private:
    Cause cause_;
    QString reason_;
};

/// What a failure of a subscription's download says in the log: its reason in words.
QString subscriptionFailureReason(const std::exception& error);
QString subscriptionFailureReason(const Failure& failure);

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
