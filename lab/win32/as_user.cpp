// as_user PROGRAM [ARGUMENT...]: runs a program without administrator rights, which every Wine process otherwise
// has, and passes on its exit code.

#include <windows.h>

#include <shlwapi.h>

#include <array>
#include <cstdio>

namespace {

HANDLE standardUserToken()
{
    alignas(SID) std::array<BYTE, SECURITY_MAX_SID_SIZE> sid{};
    DWORD size = sid.size();
    SID_AND_ATTRIBUTES administrators{sid.data(), 0};
    HANDLE own = nullptr;
    HANDLE restricted = nullptr;
    if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid.data(), &size) &&
        OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own))
        CreateRestrictedToken(own, 0, 1, &administrators, 0, nullptr, 0, nullptr, &restricted);
    return restricted;
}

}  // namespace

int wmain()
{
    wchar_t* command = PathGetArgsW(GetCommandLineW());
    HANDLE token = standardUserToken();
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    PROCESS_INFORMATION process{};
    // Wine reports ERROR_INTERNAL_ERROR when the new process ends while it is still starting, which a loaded machine
    // sometimes sees. It has not reached its main then, so it is started again.
    bool started = false;
    for (int attempt = 0; token && !started && attempt < 3; ++attempt) {
        if (attempt > 0)
            Sleep(250);
        started = CreateProcessAsUserW(token, nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                       &process) != FALSE;
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR)
            break;
    }
    if (!started) {
        std::fprintf(stderr, "cannot start %ls, error %lu\n", command, GetLastError());
        return 127;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
