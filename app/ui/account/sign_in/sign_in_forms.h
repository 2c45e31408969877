#pragma once

#include "app/ui/account/sign_in/sign_in_model.h"

// The forms of the sign-in card. What is typed lives in the flow, so the e-mail goes with the user from form to form.
namespace kivo::ui {

/// The e-mail, and then the code that was sent there.
QWidget* codeForm(SignInModel model);
QWidget* passwordForm(SignInModel model);
QWidget* registrationForm(SignInModel model);
/// One form in two wordings: either takes an invite code as well as a subscription link.
QWidget* inviteForm(SignInModel model);
QWidget* linkForm(SignInModel model);

}  // namespace kivo::ui
