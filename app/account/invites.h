#pragma once

#include "app/account/account.h"

namespace kivo {

/// A one-time code with which another device joins the subscription.
struct Invite {
    QString code;
    QString link;
    Duration timeToLive;
};

struct ReferralTerms {
    qint64 bonus = 0;       ///< Whole roubles.
    qint64 commission = 0;  ///< Per cent.
};

/// What the signed-in user can give to others. The referral link and terms are asked for once per account.
class Invites : public QObject {
public:
    Invites(CabinetCalls& calls, Account& account);

    // Both fail with CabinetError.
    Task<Invite> cabinetCreateInvite();
    Task<std::optional<QString>> referralLink();
    /// None also when they cannot be had.
    Task<std::optional<ReferralTerms>> referralTerms();

private:
    template <typename T>
    Task<std::optional<T>> getOnce(std::optional<T>& cache, QString path, std::optional<T> (*read)(const Json&));

    CabinetCalls& calls_;
    std::optional<QString> referralLinkCache_;
    std::optional<ReferralTerms> referralTermsCache_;
};

}  // namespace kivo
