/*
 * Provides the account actions that several places can share: opening the pages for payment and
 * renewal, and the entries of the share menu.
 */
#include "app/ui/account/overview/account_actions.h"

#include "app/ui/account/invites/invites_dialog.h"
#include "app/ui/account/tv/tv_sign_in_dialog.h"

namespace kivo::ui {

// Without an account or a subscription id it falls back to the cabinet's start page. For id 42 the
// path is "subscriptions/42/renew", or "subscription/purchase?subscriptionId=42" when a renewal
// tariff is set.
QString renewUrl(const std::optional<AccountSession>& account)
{
    if (!account || !account->subscriptionId)
        return cabinetPage();
    const QString path = account->renewTariff ? "subscription/purchase?subscriptionId=%1" : "subscriptions/%1/renew";
    return cabinetPage(path.arg(*account->subscriptionId));
}

void openPaymentPage(AppController& controller, const QString& link)
{
    // The wait begins before the browser opens, so a payment made right away falls within it.
    controller.accountWatch.startPaymentWait();
    controller.desktop.openLinkText(link);
}

void openRenewal(AppController& controller)
{
    openPaymentPage(controller, renewUrl(controller.settings.account));
}

std::vector<PopupMenuItem> shareMenuItems(AppController& controller)
{
    // Returns an action for one kind. The kind is copied, because the action runs long after this
    // call, while the controller is held by reference and must outlive the menu.
    const auto invite = [&controller](InviteKind kind) {
        return [&controller, kind] { spawn(showInvitesDialog(controller, kind)); };
    };
    return {
        {"invite subscription", Icon::devices, "Подписка для Android и ПК"_tr, invite(InviteKind::subscription)},
        {"invite iphone", Icon::phoneIphone, "Подписка для iPhone"_tr, invite(InviteKind::iphone)},
        {"invite tv", Icon::tv, "Войти на телевизоре"_tr, [&controller] { spawn(showTvSignInDialog(controller)); }},
        {"invite referral", Icon::payments, "Пригласить по реферальной ссылке"_tr, invite(InviteKind::referral)},
    };
}

}  // namespace kivo::ui
