#pragma once

#include "app/ui/kit/text.h"

namespace kivo::ui {

/// Floats `text` at the bottom of the window for four seconds, in place of any earlier message.
void showSnackMessage(Text text);

}  // namespace kivo::ui
