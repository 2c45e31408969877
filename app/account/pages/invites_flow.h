#pragma once

#include "app/account/invites.h"
#include "app/account/pages/page_flow.h"

namespace kivo {

enum class InviteKind { subscription, iphone, referral };

/// The invites dialog: it gets what there is to share, counts an invite's time down, and hands a text to Telegram or to
/// the mail program.
class InvitesFlow : public PageFlow {
public:
    enum class Copied { code, text };

    /// Starts loading.
    InvitesFlow(Context context, Invites& invites, InviteKind kind);

    InviteKind kind() const { return kind_; }
    /// The invite's, the subscription's or the referral link, by kind; none until it is loaded.
    const std::optional<QString>& link() const { return link_; }
    const std::optional<ReferralTerms>& terms() const { return terms_; }
    const std::optional<Invite>& invite() const { return invite_; }
    /// Of the invite; zero once it has run out.
    Duration timeLeft() const { return std::max(expiresAt_ - now(), Duration::zero()); }
    bool expired() const { return invite_ && timeLeft() == 0s; }
    /// What was copied within the last two seconds.
    std::optional<Copied> copied() const { return copied_; }

    void createInvite();
    /// The view has put this on the clipboard.
    void markCopied(Copied what);
    void openTelegramShare(const QString& text);
    void openMailShare(const QString& text);

private:
    Task<> load();
    Task<> loadInvite();
    Task<> loadReferral();

    Context context_;
    Invites& invites_;
    InviteKind kind_;
    std::optional<QString> link_;
    std::optional<ReferralTerms> terms_;
    std::optional<Invite> invite_;
    Time expiresAt_;
    Timer countdownTicker_;
    std::optional<Copied> copied_;
    Timer copiedTimer_;
};

}  // namespace kivo
