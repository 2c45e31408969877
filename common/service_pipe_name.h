/*
 * Fixes the service pipe's name for every includer.
 */
#pragma once

namespace kivo {

// The raw literal keeps the backslashes unescaped.
inline constexpr wchar_t kServicePipeName[] = LR"(\\.\pipe\KivoVPNService)";

}  // namespace kivo
