/*
 * Finds the log's wording for a caught or a stored failure.
 */
#include "app/model/errors.h"

namespace kivo {

QString subscriptionFailureReason(const std::exception& error)
{
    const auto* failure = dynamic_cast<const SubscriptionError*>(&error);
    return failure ? failure->reason() : errorText(error);
}

QString subscriptionFailureReason(const Failure& failure)
{
    // Rethrowing brings back the exception's dynamic type, by which the other overload recognises
    // a SubscriptionError.
    try {
        failure.rethrow();
    } catch (const std::exception& error) {
        return subscriptionFailureReason(error);
    } catch (...) {
        return failure.text();
    }
}

}  // namespace kivo
