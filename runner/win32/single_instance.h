#pragma once

// One instance runs; a later one hands its link to it.

#include <windows.h>

#include <optional>
#include <string_view>

namespace kivo::runner {

/// True when this process is the running instance, which it then stays until it ends.
bool ClaimSingleInstance(bool waitForPrevious);

/// Brings the running instance's window forward and sends it the link. A missing or hung window loses the link.
void HandOverLink(std::string_view link);

/// The link in a WM_COPYDATA message, if that is what the message carries.
std::optional<std::string_view> ReadHandedOverLink(LPARAM copyData);

}  // namespace kivo::runner
