#pragma once

#include "app/account/account.h"

namespace kivo {

/// Tells whether two ways in lead to one subscription, without giving its link away. None for a grant.
std::optional<QString> grantFingerprintOf(const QString& link);

/// The receiving side of an invite: its code is traded for a grant, which then stands in for a subscription link.
class Grants {
public:
    Grants(Context context, CabinetClient& client, Account& account, Subscription& subscription, VpnControl& vpn);

    /// The fingerprint of the subscription that a code invites to, without using the code up. Never fails.
    Task<std::optional<QString>> resolveInviteCode(QString text);
    /// That of the subscription in use.
    std::optional<QString> grantFingerprint() const;

    /// True when the grant has become the subscription; any account is then given up. Otherwise nothing has changed,
    /// and the reason is the status message.
    Task<bool> redeemInvite(QString text, std::optional<QString> fingerprint = {});

    /// Takes a subscription link that came from outside the app. The link in use is only refreshed; another one also
    /// gives any account up.
    Task<LinkOutcome> replaceSubscription(QString url);
    /// Takes a running connection off the servers of a subscription that has been replaced.
    Task<> reconnectAfterGrant();

private:
    Task<QString> redeemInviteCode(QString code);
    Task<bool> applyGrant(QString grant, std::optional<QString> fingerprint);
    Task<bool> setGrantLink(QString link);

    Context context_;
    CabinetClient& client_;
    Account& account_;
    Subscription& subscription_;
    VpnControl& vpn_;
};

}  // namespace kivo
