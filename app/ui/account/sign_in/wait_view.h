#pragma once

#include "app/account/pages/sign_in_flow.h"

class QWidget;

namespace kivo::ui {

/// What the sign-in card shows while the user confirms in Telegram or at Google.
QWidget* waitView(SignInFlow& flow, Desktop& desktop);

}  // namespace kivo::ui
