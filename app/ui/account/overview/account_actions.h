#pragma once

// What the account page, the summary card and the renew banner all offer.

#include "app/controller/app_controller.h"
#include "app/ui/kit/menus.h"

namespace kivo::ui {

/// The cabinet's page for renewing this account's subscription; its start page when that is not known.
QString renewUrl(const std::optional<AccountSession>& account);

/// Opens a page on which the user may pay, and watches for the payment.
void openPaymentPage(AppController& controller, const QString& link);
void openRenewal(AppController& controller);

/// The ways to share the subscription or to invite someone.
std::vector<PopupMenuItem> shareMenuItems(AppController& controller);

}  // namespace kivo::ui
