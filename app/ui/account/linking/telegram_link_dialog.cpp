/*
 * Links a Telegram user to the account, from the first request to the message about the outcome.
 * The starting coroutine asks for a link and opens the dialog, which waits for the bot's answer
 * and turns into a merge choice if the flow asks for one. The flow owns the state, and the dialog
 * redraws from it on each change. The dialog finishes when the flow reports that it is closed, and
 * the message it hands over is shown after that.
 */
#include "app/ui/account/linking/telegram_link_dialog.h"

#include "app/account/pages/telegram_link_flow.h"
#include "app/ui/account/linking/merge_option_card.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr Duration kMessageTime = 5s;

/// Finishes with a message for the user, which may be empty.
class TelegramLinkDialog : public DialogSheet {
public:
    TelegramLinkDialog(AppController& controller, TelegramLinkStart start);

private:
    QWidget* makeMergeView();
    void refresh();

    TelegramLinkFlow flow_;
    Stack* views_ = nullptr;
    Box* offer_ = nullptr;
    MergeOptionCard* mine_ = nullptr;
    MergeOptionCard* other_ = nullptr;
    QWidget* loading_ = centered(new Spinner);
    Label* error_ = label({}, type::kBody.in(color::kError));
    Button* cancel_ = textButton({}, [this] { flow_.cancel(); });
    Button* merge_ = filledButton("Объединить"_tr, [this] { flow_.mergeAccounts(); });
    Button* retry_ = filledButton("Повторить"_tr, [this] { flow_.loadMergeInfo(); });
    // Set in the constructor and not here, because its action needs the controller, which the
    // dialog doesn't keep.
    Button* open_;
};

TelegramLinkDialog::TelegramLinkDialog(AppController& controller, TelegramLinkStart start)
    : DialogSheet({}),
      flow_(controller.telegramLinking, std::move(start)),
      open_(filledButton("Открыть Telegram"_tr, [this, &controller] { controller.desktop.openLinkText(flow_.link()); }))
{
    auto* instruction =
        label("В Telegram откроется бот: нажмите в нём «Старт», а потом «Привязать». Это окно закроется само."_tr);
    // Page 0 waits for the bot and page 1 offers the merge. refresh() uses the merging flag as the
    // index, so the order matters.
    views_ = new Stack({row(16, {new Spinner(24), expanded(instruction)}), makeMergeView()});
    setContent(views_);
    setButtons({cancel_, named(open_, "telegram link open"), named(merge_, "merge accounts"), retry_});

    // Closing goes through the flow, like the cancel button. The dialog itself ends in the handler
    // below, so the flow can stop its work and choose the message first.
    setCloseAction([this] { flow_.cancel(); });
    QObject::connect(&flow_, &TelegramLinkFlow::closed, this, [this](const QString& message) { finish(message); });
    keepFresh(this, [this] { refresh(); }).on(flow_, &PageFlow::changed);
}

QWidget* TelegramLinkDialog::makeMergeView()
{
    // The offer is dereferenced without a check. That holds because the cards lie in offer_, which
    // refresh() keeps hidden until there is an offer.
    mine_ = new MergeOptionCard("Этот аккаунт"_tr, [this] { flow_.chooseAccount(flow_.offer()->primary.id); });
    other_ =
        new MergeOptionCard("Аккаунт этого Telegram"_tr, [this] { flow_.chooseAccount(flow_.offer()->secondary.id); });
    auto* warning = label("Другая подписка будет удалена, отменить объединение нельзя. На других устройствах этого "
                          "аккаунта, возможно, придётся войти заново."_tr,
                          type::kCaption);
    offer_ = column(8, {named(mine_, "merge keep mine"), named(other_, "merge keep other"), warning});
    auto* question = label("Этот Telegram уже есть у другого аккаунта. Аккаунты можно объединить в один: вход по почте "
                           "и через Telegram будет общим, а подписка останется одна. Выберите, какую оставить:"_tr);
    return column(16, {question, loading_, offer_, error_});
}

void TelegramLinkDialog::refresh()
{
    const bool merging = flow_.merging();
    const auto& offer = flow_.offer();
    // An error counts as a failed load only while there is no offer. If the merge itself fails,
    // the offer is still there, so the cards and the merge button stay for another try.
    const bool loadFailed = !offer && !flow_.error().isEmpty();
    setTitle(merging ? "Объединить аккаунты?"_tr : "Привязка Telegram"_tr);
    setClosable(!flow_.busy());
    views_->setCurrent(merging);

    if (offer) {
        // The selection is derived from the flow's chosen id, so the two cards can't both be
        // selected as long as their ids differ.
        mine_->setAccount(offer->primary, flow_.keepFrom() == offer->primary.id);
        other_->setAccount(offer->secondary, flow_.keepFrom() == offer->secondary.id);
    }
    setShown(offer_, offer.has_value());
    // On the merge page one of three things shows: the spinner with neither offer nor error, the
    // cards with an offer, or the error text alone after a failed load.
    setShown(loading_, !offer && !loadFailed);
    error_->setText(flow_.error());

    cancel_->setLabel(merging ? "Не объединять"_tr : "Отмена"_tr);
    cancel_->setEnabled(!flow_.busy());
    merge_->setEnabled(offer.has_value());
    merge_->setBusy(flow_.busy());
    setShown(open_, !merging);
    // Visible but disabled while the offer loads. After a failed load the retry button takes its
    // place.
    setShown(merge_, merging && !loadFailed);
    setShown(retry_, loadFailed);
}

}  // namespace

Task<> startTelegramLink(AppController& controller)
{
    QString message;
    try {
        const auto start = co_await controller.telegramLinking.startTelegramLink();
        // The request may return no start, and the account may be gone by the time it answers. In
        // both cases no dialog opens and the message stays empty.
        if (start && controller.cabinetCalls.hasAccount())
            message = (co_await showDialog<QString>(new TelegramLinkDialog(controller, *start))).value_or(QString());
    } catch (const CabinetError& error) {
        message = error.text();
    } catch (const std::exception&) {
        // Anything but a cabinet error gets the general text. This handler must come second, as
        // the first one that matches is taken.
        message = telegramLinkErrorText(std::nullopt);
    }
    if (!message.isEmpty())
        showSnackMessage(message, kMessageTime);
}

}  // namespace kivo::ui
