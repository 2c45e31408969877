#pragma once

#include "app/account/pages/invites_flow.h"
#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Shows a code or link to pass on, with its QR code and a ready-made message. Ends when the dialog is closed.
Task<> showInvitesDialog(AppController& controller, InviteKind kind = InviteKind::subscription);

}  // namespace kivo::ui
