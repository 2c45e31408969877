#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kivo::service {

/// Replaces a set of files as one step: every old file is first renamed aside, which Windows allows even for a running
/// program, and all of them are put back unless `Commit` is reached.
class FileSwap {
public:
    FileSwap();
    FileSwap(const FileSwap&) = delete;
    FileSwap& operator=(const FileSwap&) = delete;
    ~FileSwap();

    /// Moves `source` to `target`. Returns the system's error code, or 0.
    DWORD Replace(const std::wstring& target, const std::wstring& source);

    /// Keeps the new files and drops the old ones.
    void Commit();

private:
    struct Replacement {
        std::wstring target;
        std::wstring backup;  // Empty when the target did not exist.
    };

    const std::wstring backupSuffix_;
    std::vector<Replacement> replacements_;
};

/// Deletes the old files that earlier swaps could not, because they were in use. Never follows a link or junction.
void DeleteBackupLeftovers(const std::wstring& folder, int depth = 0);

}  // namespace kivo::service
