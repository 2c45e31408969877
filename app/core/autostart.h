#pragma once

// Starting with Windows, hidden in the tray.

#include "app/platform/platform.h"

namespace kivo {

/// Whether Windows starts this very copy of the program. Throws RegistryError.
bool readAutostart(Platform platform);

/// Throws RegistryError.
void setAutostart(Platform platform, bool on);

}  // namespace kivo
