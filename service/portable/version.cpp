/*
 * Turns dotted versions into lists of numbers and compares them part by part, so 0.10 is above
 * 0.9.
 */
#include "service/portable/version.h"

#include "service/portable/scanning.h"

#include <algorithm>

namespace kivo::service {

std::vector<uint32_t> ParseVersion(std::string_view text)
{
    std::vector<uint32_t> parts;
    for (std::string_view part : Split(text, '.')) {
        // Six digits fit `uint32_t`, and the digit check keeps out the sign and blanks that
        // ConsumeNumber would accept.
        if (part.empty() || part.size() > 6 || !ConsistsOf(part, kDigits))
            return {};
        parts.push_back(ConsumeNumber<uint32_t>(part));
    }
    return parts;
}

bool IsNewerVersion(std::string_view a, std::string_view b)
{
    std::vector<uint32_t> left = ParseVersion(a);
    std::vector<uint32_t> right = ParseVersion(b);
    const size_t length = std::max(left.size(), right.size());
    // Zeros fill the shorter list, so 1.2 equals 1.2.0.
    left.resize(length);
    right.resize(length);
    return left > right;
}

}  // namespace kivo::service
