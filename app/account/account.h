#pragma once

#include "app/account/cabinet/calls.h"
#include "app/account/vpn_control.h"
#include "app/servers/subscription.h"

namespace kivo {

/// Being signed in: taking a session, keeping it fresh and giving it up. The session itself is `Settings::account`.
class Account : public QObject {
    Q_OBJECT

public:
    Account(Context context, CabinetClient& client, CabinetCalls& calls, Subscription& subscription, VpnControl& vpn);

    /// Signs in with the session and takes its subscription. When that fails, the reason is the status message and the
    /// user stays signed out; a session that only the device limit stopped becomes the pending account.
    Task<bool> applyAccountSession(AccountSession session);
    /// After a place has been freed: signs the pending account in, or without one refreshes the subscription.
    Task<bool> retryPendingSignIn();
    const std::optional<AccountSession>& pendingAccount() const { return calls_.pendingAccount; }

    /// Never fails. When the cabinet rejects the token, the account is forgotten and the subscription stays.
    Task<> refreshAccount(bool recheck = false);

    /// Turns the VPN off and forgets the account, the subscription and the traffic counted for it.
    Task<> signOut();
    /// For when a link from elsewhere has replaced the account's: gives the account up and keeps the subscription.
    Task<> leaveAccount();
    void clearAccountCaches();

signals:
    /// A sign-in is complete, perhaps after a confirmation in another program: the moment to show the window.
    void signedIn();
    /// Whoever keeps something about the account forgets it.
    void cachesCleared();
    void deviceCountRead(qint64 count);

private:
    Task<> refreshSession(bool recheck);
    void adoptRefreshed(const AccountSession& session, bool recheck);
    void followSubscriptionLink(const QString& link);
    /// The ticket stays current until another session is stored or this one is forgotten.
    Generation::Ticket storeSession(const AccountSession& session);
    void revokeSession();
    void forgetSession();

    Settings& settings_;
    AppState& state_;
    CabinetClient& client_;
    CabinetCalls& calls_;
    Subscription& subscription_;
    VpnControl& vpn_;
    Timer deviceCountRecheckTimer_;
    Generation sessionOwner_;
};

}  // namespace kivo
