// count_handles PROGRAM: prints how many handles the first process of that name holds. Wine's GetProcessHandleCount
// always says 0, so this goes through the system's whole table.

#include <windows.h>

#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

int wmain(int count, wchar_t** arguments)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W process{.dwSize = sizeof process};
    bool found = count == 2 && Process32FirstW(snapshot, &process);
    while (found && lstrcmpiW(process.szExeFile, arguments[1]) != 0)
        found = Process32NextW(snapshot, &process);

    std::vector<char> buffer(16 << 20);
    if (!found || NtQuerySystemInformation(SystemHandleInformation, buffer.data(), buffer.size(), nullptr) < 0)
        return 1;
    const auto* table = reinterpret_cast<SYSTEM_HANDLE_INFORMATION*>(buffer.data());
    const std::span handles(table->Handle, table->Count);
    std::printf("%td\n", std::ranges::count(handles, process.th32ProcessID, &SYSTEM_HANDLE_ENTRY::OwnerPid));
    return 0;
}
