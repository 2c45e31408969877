#pragma once

#include "app/base/clock.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

/// Floats `text` at the bottom of the window for a while, in place of any earlier message.
void showSnackMessage(Text text, Duration lifetime = 4s);

}  // namespace kivo::ui
