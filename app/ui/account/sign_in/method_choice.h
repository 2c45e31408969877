#pragma once

#include "app/ui/account/sign_in/sign_in_model.h"

namespace kivo::ui {

/// The ways to sign in. `accountOnly` is for a user who has a subscription: no invite, no link and no registration.
QWidget* methodChoice(SignInModel model, bool accountOnly);

}  // namespace kivo::ui
