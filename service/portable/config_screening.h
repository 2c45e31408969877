#pragma once

#include <string>
#include <string_view>

namespace kivo::service {

/// Decides whether a core configuration may be run with the service's rights. It must be one strict JSON object
/// without any setting that makes the core read, write or run something of the sender's choosing.
/// Returns the reason for a refusal, or an empty text. One pass, bounded recursion, nothing decoded.
std::string ScreenCoreConfig(std::string_view text);

}  // namespace kivo::service
