/*
 * Polls a Telegram link until it is settled and reports the end through `closed`. Polling runs
 * from construction on; an answer that asks for a merge ends it and leaves the dialog open for an
 * offer, a choice and mergeAccounts. Two members steer this: closed_ stops the work, and
 * mergeToken_ marks the merge stage.
 */
#include "app/account/pages/telegram_link_flow.h"

namespace kivo {

TelegramLinkFlow::TelegramLinkFlow(TelegramLinking& linking, TelegramLinkStart start)
    : linking_(linking), start_(std::move(start))
{
    spawn(pollTelegramLink());
}

void TelegramLinkFlow::loadMergeInfo()
{
    // Without a token there is nothing to ask about. This can be called again after an error,
    // since loadOffer clears the error first.
    if (mergeToken_)
        spawn(loadOffer());
}

void TelegramLinkFlow::chooseAccount(qint64 id)
{
    if (busy())
        return;
    keepFrom_ = id;
    emit changed();
}

void TelegramLinkFlow::mergeAccounts()
{
    if (mergeToken_ && keepFrom_ && !closed_)
        runBusy([this] { return merge(); });
}

void TelegramLinkFlow::cancel()
{
    if (!busy())
        closeLinkDialogOnce(merging() ? i18n::tr("Telegram не привязан") : QString());
}

Task<> TelegramLinkFlow::pollTelegramLink()
{
    // The first wait comes before the first question, so one interval is added to the lifetime.
    // With 3 s and 600 s, the last question may go out 603 s after the start.
    const Time deadline = now() + start_.interval + start_.timeToLive;
    while (!closed_ && !merging()) {
        co_await whileOpen(delay(start_.interval));
        if (closed_ || now() > deadline)
            co_return closeLinkDialogOnce(LinkExpiredError().text());
        co_await whileOpen(askStatus());
    }
}

Task<> TelegramLinkFlow::askStatus()
{
    try {
        const TelegramLinkStatus status = co_await whileOpen(linking_.getTelegramLinkStatus(start_.code));
        // The user may have cancelled while the request was under way; a late answer must not
        // change a closed dialog.
        if (!closed_)
            follow(status);
    } catch (const LinkExpiredError& error) {
        closeLinkDialogOnce(error.text());
    } catch (const SignInExpiredError& error) {
        closeLinkDialogOnce(error.text());
    } catch (const CabinetError&) {
        // The next pass asks again.
    }
}

void TelegramLinkFlow::follow(const TelegramLinkStatus& status)
{
    switch (status.state) {
    case TelegramLinkState::wait:
        return;
    case TelegramLinkState::linked:
        return closeLinkDialogOnce(i18n::tr("Telegram привязан"));
    case TelegramLinkState::declined:
        return closeLinkDialogOnce(i18n::tr("Привязку отменили в Telegram"));
    case TelegramLinkState::failed:
        return closeLinkDialogOnce(telegramLinkErrorText(status.reason));
    case TelegramLinkState::merge:
        // Setting the token makes merging() true, which ends the polling loop.
        mergeToken_ = status.mergeToken;
        return mergeToken_ ? loadMergeInfo() : closeLinkDialogOnce(telegramLinkErrorText(std::nullopt));
    }
}

Task<> TelegramLinkFlow::loadOffer()
{
    setError({});
    try {
        offer_ = co_await whileOpen(linking_.cabinetMergeInfo(*mergeToken_));
        chooseAccount(offer_->suggested().id);
    } catch (const LinkExpiredError& error) {
        closeLinkDialogOnce(error.text());
    } catch (const CabinetError& error) {
        setError(error.text());
    } catch (const std::exception&) {
        setError(UnreadableAnswerError().text());
    }
}

Task<> TelegramLinkFlow::merge()
{
    try {
        co_await whileOpen(linking_.cabinetConfirmMerge(*mergeToken_, *keepFrom_));
        closeLinkDialogOnce(i18n::tr("Аккаунты объединены, Telegram привязан"));
    } catch (const LinkExpiredError& error) {
        closeLinkDialogOnce(error.text());
    } catch (const CabinetError&) {
        // Keeps its own text; the handler below gives other failures a general one.
        throw;
    } catch (const std::exception&) {
        throw CabinetError(i18n::tr("Не удалось объединить аккаунты"));
    }
}

void TelegramLinkFlow::closeLinkDialogOnce(const QString& message)
{
    if (!std::exchange(closed_, true))
        emit closed(message);
}

}  // namespace kivo
