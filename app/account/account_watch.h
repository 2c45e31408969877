#pragma once

#include "app/account/account.h"

namespace kivo {

/// Notices what the user does in the browser or in Telegram without waiting for the next scheduled refresh: a payment,
/// or a change to the account. Nothing is downloaded while the window is hidden.
class AccountWatch : public QObject {
public:
    AccountWatch(Context context, Account& account, Subscription& subscription);

    /// For 15 minutes, or until the subscription's term changes, asks for the term every 10 s.
    void startPaymentWait();
    /// For 15 minutes, `periodicRefreshTick` also refreshes the account.
    void watchAccountChanges();

    /// For when the window comes to the front. It is no timer of its own.
    void periodicRefreshTick();

private:
    void refreshWatchedAccount();
    bool recheckDue() const;

    void onPaymentTick();
    bool paymentWaitOver() const { return paymentWaitUntil_ && now() >= *paymentWaitUntil_; }
    void stopPaymentWait();
    Task<> checkPaymentTerm(bool force = false);
    void applyTerm(const SubscriptionResult& result, bool changed);

    Settings& settings_;
    AppState& state_;
    Account& account_;
    Subscription& subscription_;

    std::optional<Time> paymentWaitUntil_;
    Timer paymentWaitTimer_;
    bool paymentCheckRunning_ = false;
    std::optional<Time> lastPaymentCheck_;

    std::optional<Time> accountWatchUntil_;
    std::optional<Time> lastAccountWatchRefresh_;
};

}  // namespace kivo
