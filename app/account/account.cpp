/*
 * Stores, renews and ends a sign-in, and keeps the settings, the pending account and the
 * subscription in step with it. A new session is stored first and its link applied after; the
 * outcome decides whether the session stays, becomes the pending account or is forgotten. A
 * refresh takes a turn in the call queue and keeps its result only if the token it used is still
 * the stored one. Storing and forgetting a session do not wait for that queue, which is why
 * results are checked against the token or a ticket after each wait.
 */
#include "app/account/account.h"

#include "app/account/session_reader.h"
#include "app/base/log.h"
#include "app/model/errors.h"
#include "app/servers/subscription_link.h"

namespace kivo {
namespace {

constexpr Duration kDeviceCountRecheck = 20s;

}  // namespace

Account::Account(Context context, CabinetClient& client, CabinetCalls& calls, Subscription& subscription,
                 VpnControl& vpn)
    : settings_(context.settings),
      state_(context.state),
      client_(client),
      calls_(calls),
      subscription_(subscription),
      vpn_(vpn)
{
    subscription.setSignOut([this] { return signOut(); });
    connect(&subscription, &Subscription::downloadStarting, this, [this] { spawn(refreshAccount()); });
    // Once a link is stored, retryPendingSignIn has no session left to sign in with and refreshes
    // the subscription instead.
    connect(&subscription, &Subscription::linkStored, this, [this] { calls_.pendingAccount.reset(); });
}

Task<bool> Account::applyAccountSession(AccountSession session)
{
    clearAccountCaches();
    // Taken before the wait for the link, so that a sign-in or sign-out which runs during it shows
    // up as a superseded ticket.
    const auto ours = storeSession(session);

    const LinkOutcome outcome = co_await subscription_.setSubscriptionLink(session.subscriptionUrl);
    if (outcome == LinkOutcome::applied) {
        spawn(refreshAccount());
        emit signedIn();
    } else if (outcome == LinkOutcome::failed) {
        // The stored session, as its token may have been rotated meanwhile.
        calls_.pendingAccount = subscription_.deviceLimitReached() ? settings_.account : std::nullopt;
        // Comes after the copy to the pending account, because it empties settings_.account.
        forgetSession();
        settings_.save();
        state_.notify();
    } else if (!ours.superseded()) {
        // Another link has come in its place, and the session must not stay beside it. Had a sign-in or a sign-out
        // come, the session would be theirs to keep or to end.
        forgetSession();
        settings_.save();
        state_.notify();
    }
    co_return outcome == LinkOutcome::applied;
}

Task<bool> Account::retryPendingSignIn()
{
    if (calls_.pendingAccount)
        co_return co_await applyAccountSession(*calls_.pendingAccount);
    co_await subscription_.refreshSubscription({.force = true});
    // The refresh hands back no result here, so success means that no status message is left.
    co_return !state_.statusMessage();
}

Task<> Account::refreshAccount(bool recheck)
{
    if (!settings_.signedIn())
        co_return;
    try {
        co_await refreshSession(recheck);
    } catch (const CabinetError& error) {
        logLine("cabinet: refresh failed: " + error.text());
        co_return;
    }
    co_await settings_.saveSettings();
    state_.notify();
}

Task<> Account::refreshSession(bool recheck)
{
    // The turn lasts until this coroutine ends, so the next queued operation also waits for the
    // session to be read.
    auto call = co_await calls_.beginCabinetCall();
    if (!call.signedIn())
        co_return;
    try {
        const AccountSession session = co_await readSession(client_, co_await call.refreshTokens());
        // Asked again because the stored token may have changed during the awaits. The rotation
        // made by this very call does not count as a change, since it updates both copies.
        if (call.signedIn())
            adoptRefreshed(session, recheck);
    } catch (const SignInExpiredError&) {
        if (call.signedIn()) {  // Else the rejection is that of a sign-in which a newer one has replaced.
            logLine("cabinet: the sign-in has expired, only the link remains");
            forgetSession();
        }
    }
}

void Account::adoptRefreshed(const AccountSession& session, bool recheck)
{
    settings_.account = mergeAccountSession(session, settings_.account);
    if (session.devicesUsed) {
        emit deviceCountRead(*session.devicesUsed);
    } else {
        logLine("cabinet: no device count in the answer");
        // The repeated refresh passes recheck = true, so a second answer without a count starts no
        // timer: one refresh leads to at most one more, 20 s later.
        if (!recheck)
            deviceCountRecheckTimer_.startOnce(kDeviceCountRecheck, [this] { spawn(refreshAccount(true)); });
    }
    followSubscriptionLink(session.subscriptionUrl.trimmed());
}

void Account::followSubscriptionLink(const QString& link)
{
    // The usual case: an unchanged link stores nothing. One that is refused below leaves the old
    // link in place.
    if (settings_.subscriptionUrl == link)
        return;
    try {
        checkSubscriptionLink(link);
        subscription_.replaceStoredLink(link);
    } catch (const SubscriptionError&) {
        logLine("cabinet: the new subscription link is not ours");
    }
}

Task<> Account::signOut()
{
    co_await vpn_.disconnectForGood();

    revokeSession();
    calls_.pendingAccount.reset();
    clearAccountCaches();
    subscription_.forget();
    settings_.forgetUndecryptable();

    co_await settings_.saveSettings();
    state_.notify();
}

Task<> Account::leaveAccount()
{
    revokeSession();
    clearAccountCaches();
    co_await settings_.saveSettings();
    state_.notify();
}

void Account::clearAccountCaches()
{
    // The next call for polling would otherwise begin with the access token of the account before.
    calls_.forgetLinkAccessToken();
    settings_.shareBase.reset();
    settings_.shareOwn = 0;
    settings_.shareOwnAt = 0;
    emit cachesCleared();
}

void Account::revokeSession()
{
    // The token must be used before forgetSession clears it. The result of the logout is not
    // awaited, so the local sign-out does not depend on it.
    if (settings_.cabinetRefresh)
        client_.logout(*settings_.cabinetRefresh);
    forgetSession();
}

Generation::Ticket Account::storeSession(const AccountSession& session)
{
    settings_.cabinetRefresh = session.refreshToken;
    settings_.account = session;
    return sessionOwner_.advance();
}

void Account::forgetSession()
{
    // Changes only the settings in memory; the callers save them afterwards. Advancing the owner
    // outdates the ticket of a sign-in that still waits for its link.
    settings_.cabinetRefresh.reset();
    settings_.account.reset();
    sessionOwner_.advance();
}

}  // namespace kivo
