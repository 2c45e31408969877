#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kivo::service {

/// The numbers of a dotted version, each of one to six digits; empty when the text is anything else.
std::vector<uint32_t> ParseVersion(std::string_view text);

/// Whether `a` is a valid version above `b`. Missing parts, and all of an invalid `b`, count as 0.
bool IsNewerVersion(std::string_view a, std::string_view b);

}  // namespace kivo::service
