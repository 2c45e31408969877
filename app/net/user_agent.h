#pragma once

#include "app/platform/system.h"

namespace kivo {

/// How the app names itself to the operator's servers: "KivoVPN/0.4.67/Windows/10.0.22631".
QString userAgent(const System& system);

}  // namespace kivo
