#pragma once

#include "app/account/pages/page_flow.h"
#include "app/account/telegram_linking.h"

namespace kivo {

/// The dialog that waits for the bot's answer, and turns into the offer to merge two accounts where that is the answer.
/// It is busy while a merge is under way.
class TelegramLinkFlow : public PageFlow {
    Q_OBJECT

public:
    /// Starts polling.
    TelegramLinkFlow(TelegramLinking& linking, TelegramLinkStart start);

    const QString& link() const { return start_.link; }
    /// The dialog is about a merge now. Its offer follows, or else an error.
    bool merging() const { return mergeToken_.has_value(); }
    const std::optional<MergeOffer>& offer() const { return offer_; }
    /// The id of the account whose subscription is to stay.
    std::optional<qint64> keepFrom() const { return keepFrom_; }

    void loadMergeInfo();
    void chooseAccount(qint64 id);
    void mergeAccounts();
    /// The user has had enough. Nothing while busy.
    void cancel();

signals:
    /// Once. The message is for the user, unless it is empty.
    void closed(const QString& message);

private:
    Task<> pollTelegramLink();
    Task<> askStatus();
    void follow(const TelegramLinkStatus& status);
    Task<> loadOffer();
    Task<> merge();
    void closeLinkDialogOnce(const QString& message);

    TelegramLinking& linking_;
    TelegramLinkStart start_;
    bool closed_ = false;
    std::optional<QString> mergeToken_;
    std::optional<MergeOffer> offer_;
    std::optional<qint64> keepFrom_;
};

}  // namespace kivo
