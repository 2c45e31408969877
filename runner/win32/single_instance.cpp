#include "runner/win32/single_instance.h"

#include "runner/launch.h"
#include "runner/win32/win32_window.h"

#include <array>

namespace kivo::runner {
namespace {

constexpr ULONG_PTR kCopyDataTag = 0x4B49564F;  // "KIVO"
constexpr UINT kHandOverLimitMs = 5000;
constexpr int kWaitRetries = 100;
constexpr DWORD kWaitPauseMs = 100;

const wchar_t* MutexName()
{
    const bool development = GetEnvironmentVariableW(L"KIVOVPN_DEV_INSTANCE", nullptr, 0) > 0;
    return development ? L"KivoVPN.SingleInstance.Dev" : L"KivoVPN.SingleInstance";
}

// On success the mutex is never closed: it ends with the process.
bool TryClaim()
{
    const wchar_t* name = MutexName();
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    const DWORD error = GetLastError();
    // Access is denied to the mutex of an instance that runs as administrator.
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
        return true;
    if (mutex)
        CloseHandle(mutex);
    return false;
}

BOOL CALLBACK FindRunningWindow(HWND window, LPARAM found)
{
    std::array<wchar_t, 64> text{};
    if (!GetClassNameW(window, text.data(), text.size()) || std::wstring_view(text.data()) != kWindowClass)
        return TRUE;
    if (!GetWindowTextW(window, text.data(), text.size()) || !IsMainWindowTitle(text.data()))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

bool ClaimSingleInstance(bool waitForPrevious)
{
    for (int retries = waitForPrevious ? kWaitRetries : 0; !TryClaim(); --retries) {
        if (retries == 0)
            return false;
        Sleep(kWaitPauseMs);
    }
    return true;
}

void HandOverLink(std::string_view link)
{
    HWND window = nullptr;
    EnumWindows(FindRunningWindow, reinterpret_cast<LPARAM>(&window));
    if (!window)
        return;

    // ShowWindow would wait for ever on a hung instance.
    ShowWindowAsync(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
    COPYDATASTRUCT data{kCopyDataTag, static_cast<DWORD>(link.size()), const_cast<char*>(link.data())};
    SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kHandOverLimitMs,
                        nullptr);
}

std::optional<std::string_view> ReadHandedOverLink(LPARAM copyData)
{
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(copyData);
    if (!data || data->dwData != kCopyDataTag || !data->lpData || data->cbData == 0 || data->cbData > kMaxLinkSize)
        return std::nullopt;
    return std::string_view(static_cast<const char*>(data->lpData), data->cbData);
}

}  // namespace kivo::runner
