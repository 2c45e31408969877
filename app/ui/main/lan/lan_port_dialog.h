/*
 * Declares the call that opens the dialog for the sharing port.
 */
#pragma once

#include "app/engine/lan_sharing.h"

namespace kivo::ui {

void showLanPortDialog(LanSharing& sharing, int currentPort);

}  // namespace kivo::ui
