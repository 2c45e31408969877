#pragma once

#include "common/arguments.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::runner {

constexpr std::size_t kMaxLinkSize = 4095;

/// What a command line asks of the runner.
struct Launch {
    bool restoreProxy = false;
    bool waitForPreviousInstance = false;
    std::optional<std::string> handOverLink;  // For an instance that runs already; none leaves it undisturbed.
};

Launch ReadLaunch(const Arguments& arguments);

/// Whether the title is that of the main window of any version.
bool IsMainWindowTitle(std::wstring_view title);

}  // namespace kivo::runner
