#pragma once

#include "common/win32_handle.h"
#include "service/portable/status.h"

#include <windows.h>

#include <fwpmu.h>

namespace kivo::service {

/// Keeps every program off the internet except through the tunnel (see kill_switch_policy.cpp). All filters belong to
/// one dynamic session of the filtering platform, so Windows removes them when it closes, even after a crash.
class KillSwitchEngine {
public:
    /// Does nothing when already on. After a failure no filter is left.
    Status EnableKillSwitch();

    void CloseFilterEngine() { session_.reset(); }

    bool IsOn() const { return static_cast<bool>(session_); }

private:
    using Session = win32::Owned<HANDLE, FwpmEngineClose0>;

    Session session_;
};

}  // namespace kivo::service
