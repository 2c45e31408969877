#pragma once

#include "app/account/account_watch.h"
#include "app/account/merge_offer.h"

namespace kivo {

struct TelegramLinkStart {
    QString code;
    QString link;
    Duration timeToLive;
    Duration interval;  ///< Between two questions about the status.
};

enum class TelegramLinkState { wait, linked, merge, declined, failed };

struct TelegramLinkStatus {
    TelegramLinkState state = TelegramLinkState::wait;
    std::optional<QString> mergeToken;
    std::optional<QString> reason;
};

QString telegramLinkErrorText(const std::optional<QString>& reason);

/// Links Telegram to the signed-in account through the bot, and merges two accounts when that Telegram user has one
/// already. Operations fail with CabinetError.
class TelegramLinking {
public:
    TelegramLinking(Context context, CabinetClient& client, CabinetCalls& calls, Account& account, AccountWatch& watch);

    /// Opens the bot, and gives what a `TelegramLinkFlow` needs to follow it. Where the cabinet does not offer that,
    /// opens its page of linked accounts and gives none.
    Task<std::optional<TelegramLinkStart>> startTelegramLink();
    Task<TelegramLinkStatus> getTelegramLinkStatus(QString code);

    Task<MergeOffer> cabinetMergeInfo(QString mergeToken);
    /// Cannot be undone: the other account's subscription is deleted.
    Task<> cabinetConfirmMerge(QString mergeToken, qint64 keepSubscriptionFrom);

private:
    Task<std::optional<TelegramLinkStart>> cabinetStartTelegramLink();
    void markLinked(const CabinetCall& call, bool linked = true);

    Context context_;
    CabinetClient& client_;
    CabinetCalls& calls_;
    Account& account_;
    AccountWatch& watch_;
};

}  // namespace kivo
