#pragma once

#include "app/controller/app_controller.h"

namespace kivo::ui {

/// Opens the dialog that adds an e-mail address and a password to the account, or helps to confirm the address.
void showEmailLinkDialog(AppController& controller);

}  // namespace kivo::ui
