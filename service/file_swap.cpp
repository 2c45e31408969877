#include "service/file_swap.h"

#include "service/files.h"

#include <string_view>
#include <utility>

namespace kivo::service {
namespace {

constexpr wchar_t kBackupMark[] = L".kivoold";
constexpr int kMaxSearchDepth = 12;

}  // namespace

FileSwap::FileSwap() : backupSuffix_(kBackupMark + std::to_wstring(GetTickCount64())) {}

FileSwap::~FileSwap()
{
    for (; !replacements_.empty(); replacements_.pop_back()) {
        const auto& [target, backup] = replacements_.back();
        DeleteFileW(target.c_str());
        if (!backup.empty())
            MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

DWORD FileSwap::Replace(const std::wstring& target, const std::wstring& source)
{
    // Each replacement has a backup of its own, numbered: should two of them meet one file under two names, the
    // second backs up the first one's new bytes beside the old ones, and the rollback, last first, ends with the old.
    const std::wstring backup =
        PathExists(target) ? target + backupSuffix_ + L'-' + std::to_wstring(replacements_.size()) : L"";
    if (!backup.empty() && !MoveFileExW(target.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING))
        return GetLastError();
    replacements_.push_back({target, backup});
    return MoveFileExW(source.c_str(), target.c_str(), 0) ? ERROR_SUCCESS : GetLastError();
}

void FileSwap::Commit()
{
    for (const auto& [target, backup] : std::exchange(replacements_, {})) {
        if (!backup.empty() && !DeleteFileW(backup.c_str()))
            MoveFileExW(backup.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
}

void DeleteBackupLeftovers(const std::wstring& folder, int depth)
{
    if (depth > kMaxSearchDepth)
        return;
    WIN32_FIND_DATAW found{};
    const win32::Owned<HANDLE, FindClose> search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search)
        return;

    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::wstring path = folder + L'\\' + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            DeleteBackupLeftovers(path, depth + 1);
        else if (name.find(kBackupMark) != std::wstring_view::npos)
            DeleteFileW(path.c_str());
    } while (FindNextFileW(search.get(), &found));
}

}  // namespace kivo::service
