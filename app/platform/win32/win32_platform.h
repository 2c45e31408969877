#pragma once

#include "app/platform/platform.h"

namespace kivo {

/// The real Windows. It lives as long as the process.
Platform win32Platform();

}  // namespace kivo
