/*
 * Decides when to ask for the subscription or the account ahead of the ordinary schedule. Two
 * independent deadlines steer it: the payment wait has a timer of its own, while the account watch
 * is looked at only in periodicRefreshTick. Payment ticks and due rechecks meet in
 * checkPaymentTerm, which lets one download run at a time and hands a usable result to applyTerm.
 */
#include "app/account/account_watch.h"

#include "app/base/log.h"
#include "app/model/errors.h"

#include <QScopedValueRollback>

namespace kivo {
namespace {

constexpr Duration kWatchLength = 15min;
constexpr Duration kPaymentPoll = 10s;
constexpr Duration kPaymentCheckGap = 5s;
constexpr Duration kAccountRefreshGap = 15s;
constexpr Duration kRecheckWithoutDownload = 300s;
constexpr Duration kDefaultRecheck = 1h;

}  // namespace

AccountWatch::AccountWatch(Context context, Account& account, Subscription& subscription)
    : settings_(context.settings), state_(context.state), account_(account), subscription_(subscription)
{
    connect(&subscription, &Subscription::shownWithoutRefresh, this, &AccountWatch::periodicRefreshTick);
}

void AccountWatch::startPaymentWait()
{
    if (!settings_.subscriptionUrl)
        return;
    // A repeated call only moves the deadline; a timer that is already running keeps its rhythm.
    paymentWaitUntil_ = now() + kWatchLength;
    if (!paymentWaitTimer_.active())
        paymentWaitTimer_.startPeriodic(kPaymentPoll, [this] { onPaymentTick(); });
    logLine("sub: waiting for a payment");
}

void AccountWatch::watchAccountChanges()
{
    if (settings_.signedIn())
        accountWatchUntil_ = now() + kWatchLength;
}

void AccountWatch::periodicRefreshTick()
{
    refreshWatchedAccount();
    // Done before the choice below, so that a wait which has run out does not hold back the
    // ordinary recheck.
    if (paymentWaitOver())
        stopPaymentWait();

    if (paymentWaitUntil_) {
        if (!isRecent(lastPaymentCheck_, kPaymentCheckGap))
            spawn(checkPaymentTerm());
    } else if (recheckDue()) {
        // Forced, so the download is applied even when the term is the same: here it serves as the
        // ordinary refresh.
        spawn(checkPaymentTerm(true));
    }
}

void AccountWatch::refreshWatchedAccount()
{
    if (accountWatchUntil_ && (now() >= *accountWatchUntil_ || !settings_.signedIn()))
        accountWatchUntil_.reset();
    if (accountWatchUntil_ && !isRecent(lastAccountWatchRefresh_, kAccountRefreshGap)) {
        // Noted before the refresh starts, so that ticks within the next 15 s do not start
        // another.
        lastAccountWatchRefresh_ = now();
        spawn(account_.refreshAccount());
    }
}

bool AccountWatch::recheckDue() const
{
    const auto lastDownload = subscription_.lastSubscriptionRefresh();
    const Duration interval = lastDownload ? subscription_.subscriptionInfo().updateInterval.value_or(kDefaultRecheck)
                                           : kRecheckWithoutDownload;
    // Both times must be old enough. With an interval of 2 h, a download 3 h ago and a check 30
    // min ago, nothing is due: even a check that failed holds off the next one for the whole
    // interval.
    return !isRecent(lastDownload, interval) && !isRecent(lastPaymentCheck_, interval);
}

void AccountWatch::onPaymentTick()
{
    if (paymentWaitOver()) {
        stopPaymentWait();
        logLine("sub: no payment seen, stopped waiting");
    } else if (state_.windowShown()) {
        spawn(checkPaymentTerm());
    }
}

void AccountWatch::stopPaymentWait()
{
    paymentWaitUntil_.reset();
    paymentWaitTimer_.stop();
}

Task<> AccountWatch::checkPaymentTerm(bool force)
{
    if (!settings_.subscriptionUrl || subscription_.subscriptionBusy() || paymentCheckRunning_)
        co_return;
    // Resets the flag on every way out, exceptions included; a flag left set would block all later
    // checks.
    const QScopedValueRollback running(paymentCheckRunning_, true);
    lastPaymentCheck_ = now();
    // The link and the term are copied because both may change while the download runs, and the
    // answer must be compared with what was asked about.
    const QString link = *settings_.subscriptionUrl;
    const auto term = subscription_.subscriptionInfo().expiry;

    // Carries the reason out of the handler, since co_await is not allowed inside a catch block.
    std::optional<QString> revoked;
    try {
        const auto result = co_await subscription_.download(link);
        // Any difference counts, not only a later date.
        const bool changed = result && result->info.expiry != term;
        if (result && settings_.subscriptionUrl == link && !subscription_.subscriptionBusy() && (changed || force))
            applyTerm(*result, changed);
    } catch (const AccessRevokedError& error) {
        revoked = error.text();
    } catch (const Error& error) {
        logLine("sub: asking for the term failed: " + subscriptionFailureReason(error));
    }
    // The revocation concerns the link that was asked about; one that has replaced it meanwhile
    // keeps its access.
    if (revoked && settings_.subscriptionUrl == link)
        co_await subscription_.endRevokedAccess(*revoked);
}

void AccountWatch::applyTerm(const SubscriptionResult& result, bool changed)
{
    if (changed) {
        logLine("sub: the term has changed");
        stopPaymentWait();
    }
    subscription_.applySubscription(result);
    spawn(account_.refreshAccount());
}

}  // namespace kivo
