#include "runner/win32/system_proxy.h"

#include "common/win32_handle.h"
#include "runner/proxy_backup.h"

#include <windows.h>

#include <wininet.h>

#include <array>
#include <optional>
#include <string>

namespace kivo::runner {
namespace {

constexpr wchar_t kInternetSettings[] = LR"(Software\Microsoft\Windows\CurrentVersion\Internet Settings)";
constexpr std::size_t kEnoughBytes = 65536;

std::optional<std::wstring> BackupPath()
{
    std::array<wchar_t, MAX_PATH> folder{};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", folder.data(), folder.size());
    if (length == 0 || length >= folder.size())
        return std::nullopt;
    return std::wstring(folder.data()) + LR"(\KivoVPN\proxy-backup.json)";
}

std::optional<std::string> ReadBackup(const std::wstring& path)
{
    const win32::Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;

    std::string bytes;
    std::array<char, 4096> chunk{};
    DWORD count = 0;
    do {
        if (!ReadFile(file.get(), chunk.data(), chunk.size(), &count, nullptr))
            return std::nullopt;
        bytes.append(chunk.data(), count);
    } while (count > 0 && bytes.size() < kEnoughBytes);
    return bytes;
}

// Empty for bytes that are not UTF-8.
std::u16string Utf16FromUtf8(const std::string& bytes)
{
    const int size = static_cast<int>(bytes.size());
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), size));
    return {text.begin(), text.end()};
}

bool WriteFlag(HKEY key, const wchar_t* name, DWORD flag)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flag), sizeof flag) == ERROR_SUCCESS;
}

bool WriteOrDeleteText(HKEY key, const wchar_t* name, const std::optional<std::u16string>& text)
{
    if (!text) {
        const LSTATUS status = RegDeleteValueW(key, name);
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    const auto size = static_cast<DWORD>((text->size() + 1) * sizeof(char16_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()), size) == ERROR_SUCCESS;
}

// Tries every value, so that one failure does not leave the rest pointing at a core that is gone.
bool WriteSettings(HKEY key, const ProxyBackup& backup)
{
    const bool enable = WriteFlag(key, L"ProxyEnable", backup.enable);
    const bool server = WriteOrDeleteText(key, L"ProxyServer", backup.server);
    const bool override = WriteOrDeleteText(key, L"ProxyOverride", backup.override);
    return enable && server && override;
}

// WinINet is loaded only here, to keep it out of every ordinary start.
void AnnounceChange()
{
    HMODULE library = LoadLibraryExW(L"wininet.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library)
        return;
    if (auto* entry = reinterpret_cast<void*>(GetProcAddress(library, "InternetSetOptionW"))) {
        const auto setOption = reinterpret_cast<decltype(&InternetSetOptionW)>(entry);
        setOption(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
        setOption(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
    }
    FreeLibrary(library);
}

}  // namespace

void RestoreSystemProxy()
{
    const auto path = BackupPath();
    const auto bytes = path ? ReadBackup(*path) : std::nullopt;
    if (!bytes)
        return;
    const ProxyBackup backup = ParseProxyBackup(Utf16FromUtf8(*bytes));

    win32::RegistryKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kInternetSettings, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS)
        return;
    if (WriteSettings(key.get(), backup))
        DeleteFileW(path->c_str());
    AnnounceChange();
}

}  // namespace kivo::runner
