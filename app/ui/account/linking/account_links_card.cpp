/*
 * Shows whether an e-mail address and a Telegram user are tied to the account, and offers a way to
 * add what is missing. Two functions turn the session into a state with a text, and a row turns
 * that state into colours, labels and visibility. The refresh callback of the card runs this path
 * again when the controller's state changes. Clicks on the link buttons start a dialog and leave
 * the shown status alone, so a new status reaches the rows through the session.
 */
#include "app/ui/account/linking/account_links_card.h"

#include "app/ui/account/linking/email_link_dialog.h"
#include "app/ui/account/linking/telegram_link_dialog.h"
#include "app/ui/kit/kit.h"
#include "app/ui/shared/link_reminder_banner.h"

namespace kivo::ui {
namespace {

struct LinkStatus {
    enum State { unknown, missing, unconfirmed, linked };

    State state = unknown;
    QString text = "—";
};

// The order of the checks decides: an account with both a confirmed and a pending address counts
// as linked. The verified flag has three values, and it matters only when neither address is
// known. True gives a general word, false gives "missing", and an unset flag gives the default
// unknown state with its dash.
LinkStatus emailStatus(const AccountSession& account)
{
    if (account.email)
        return {LinkStatus::linked, *account.email};
    if (account.pendingEmail)
        return {LinkStatus::unconfirmed, i18n::trArgs("{email} — не подтверждена", {{"email", *account.pendingEmail}})};
    if (account.emailVerified == true)
        return {LinkStatus::linked, i18n::tr("Привязана")};
    return account.emailVerified == false ? LinkStatus{LinkStatus::missing, i18n::tr("Не привязана")} : LinkStatus();
}

LinkStatus telegramStatus(const AccountSession& account)
{
    if (account.telegramLinked == true)
        return {LinkStatus::linked, account.telegramName.value_or(i18n::tr("Привязан"))};
    return account.telegramLinked == false ? LinkStatus{LinkStatus::missing, i18n::tr("Не привязан")} : LinkStatus();
}

class LinkRow : public Box {
public:
    LinkRow(Icon symbol, const Text& title, const Text& hint)
        : Box({Flex::Direction::row, 6, Align::center}, {}),
          title_(title),
          hint_(iconButton(symbol, "Что это"_tr, [=] { showRowHelp(title, hint); })),
          status_(label({}, type::kCaption)->lines(2)),
          mark_(withTooltip(icon(Icon::checkCircle, 22, color::kSuccess), "Привязано"_tr)),
          button_(tonalButton({}, {})->compact()->tint(color::kSuccess))
    {
        setChildren({hint_->sized(36, 20)->tint(color::kAccent),
                     expanded(column(1, {label(title, type::kBody.semibold()), status_})), mark_, button_});
        pad(6, 10, 10, 10);
    }

    Button* button() const { return button_; }

    // The unknown state shows neither the button nor the mark, so the user is not asked to link
    // something that may be linked already.
    void setStatus(const LinkStatus& status)
    {
        const bool unconfirmed = status.state == LinkStatus::unconfirmed;
        hint_->setObjectName("hint " + title_());
        status_->setText(status.text);
        status_->setColor(unconfirmed ? color::kWarning : color::kMuted);
        button_->setLabel(unconfirmed ? "Подтвердить"_tr : "Привязать"_tr);
        // Built from the row's own object name, which the card assigns after construction, so this
        // can't move to the constructor. An unconfirmed address gives "account email confirm".
        button_->setObjectName(objectName() + (unconfirmed ? " confirm" : " link"));
        setShown(button_, unconfirmed || status.state == LinkStatus::missing);
        setShown(mark_, status.state == LinkStatus::linked);
    }

private:
    Text title_;
    IconButton* hint_;
    Label* status_;
    QWidget* mark_;
    Button* button_;
};

Task<> linkTelegram(AppController& controller, Button* button)
{
    button->setBusy(true);
    // The button is used again after the wait, so the wait is bound to the button's lifetime.
    co_await whileAlive(button, startTelegramLink(controller));
    button->setBusy(false);
}

}  // namespace

AccountLinksCard::AccountLinksCard(AppController& controller)
{
    auto* email = named(new LinkRow(Icon::alternateEmail, "Почта"_tr, whyLinkEmail()), "account email");
    email->button()->setAction([&controller] { showEmailLinkDialog(controller); });
    auto* telegram = named(new LinkRow(Icon::send, "Telegram", whyLinkTelegram()), "account telegram");
    telegram->button()->setAction([&controller, telegram] { spawn(linkTelegram(controller, telegram->button())); });
    add(named(rowsCard({email, telegram}), "account links"));

    // The session is captured by reference, so each refresh reads the present one. With no session
    // both rows fall back to unknown.
    keepFresh(this, [=, &account = controller.settings.account] {
        email->setStatus(account ? emailStatus(*account) : LinkStatus());
        telegram->setStatus(account ? telegramStatus(*account) : LinkStatus());
    }).onChanged(controller.state);
}

}  // namespace kivo::ui
