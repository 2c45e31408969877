#include "service/files.h"

#include "service/security_descriptor.h"

namespace kivo::service {
namespace {

// The owner is named too: whoever owns a folder can give himself access to it again.
constexpr wchar_t kDataFolderSecurity[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

bool IsPlainFolder(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(handle, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

/// Changes the folder alone. What is in it may be a link to elsewhere, and our own file is always made anew.
bool ApplySecurity(HANDLE folder, PSECURITY_DESCRIPTOR descriptor)
{
    return SetKernelObjectSecurity(
        folder, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
        descriptor);
}

}  // namespace

std::wstring GetServiceDirectory()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.rfind(L'\\'));
}

std::wstring CoreFolder()
{
    return GetServiceDirectory() + L"\\core";
}

std::wstring CoreProgram()
{
    return CoreFolder() + L"\\xray.exe";
}

std::wstring PrepareDataFolder()
{
    const SecurityDescriptor descriptor = ParseSecurityDescriptor(kDataFolderSecurity);
    if (!descriptor)
        return {};

    const std::wstring path = GetServiceDirectory() + L"\\service-data";
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    CreateDirectoryW(path.c_str(), &attributes);

    // The folder may be older than this call. One handle serves the check and the repair, so both meet one object.
    const win32::Handle folder(CreateFileW(path.c_str(), FILE_GENERIC_READ | WRITE_DAC | WRITE_OWNER,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return folder && IsPlainFolder(folder.get()) && ApplySecurity(folder.get(), descriptor.get()) ? path : L"";
}

std::wstring PrepareCoreConfigPath()
{
    const std::wstring folder = PrepareDataFolder();
    return folder.empty() ? folder : folder + L"\\xray-config.json";
}

void DeleteLeftoverCoreConfig()
{
    if (const std::wstring path = PrepareCoreConfigPath(); !path.empty())
        DeleteFileW(path.c_str());
}

bool PathExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

win32::Handle CreateFreshFile(const std::wstring& path)
{
    DeleteFileW(path.c_str());
    return win32::Handle(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteAll(HANDLE handle, std::string_view bytes)
{
    DWORD written = 0;
    return WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

size_t ReadSome(HANDLE handle, std::span<char> buffer)
{
    DWORD count = 0;
    return ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) ? count : 0;
}

}  // namespace kivo::service
