#pragma once

#include "common/win32_handle.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace kivo::service {

inline constexpr wchar_t kServiceName[] = L"KivoVPNService";
inline constexpr int64_t kNoSession = -1;

// Everything that the service's shell and its pipe thread share. Neither takes a lock.

/// Set by the stop and shutdown controls.
inline win32::Handle g_stopEvent;
inline std::atomic<bool> g_stopping = false;
/// The current pipe instance, so that the stop sequence can cancel whatever blocks on it.
inline std::atomic<HANDLE> g_livePipe = INVALID_HANDLE_VALUE;
/// The logon session that ended last, until the pipe thread takes it.
inline std::atomic<int64_t> g_loggedOffSession = kNoSession;

}  // namespace kivo::service
