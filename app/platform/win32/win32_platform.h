#pragma once

#include "app/platform/platform.h"

namespace kivo {

/// The real Windows. It lives as long as the process. Its child processes get pipes of their own and none of this
/// process's standard handles: a child, or the console host that Wine makes for one, would otherwise keep whatever
/// reads this process's output waiting after it has ended.
Platform win32Platform();

/// Ends this process at once, with no module's teardown (after which a process was seen to go on running under Wine),
/// once every child process still running has been ended.
[[noreturn]] void endThisProcess(int exitCode);

}  // namespace kivo
