#pragma once

#include "service/portable/file_list.h"
#include "service/portable/status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::service {

/// The update in progress on one pipe connection. Nothing the client sends is trusted: the program's files change only
/// to what a signed list of a newer version names, and then all together or not at all.
class UpdateSession {
public:
    explicit UpdateSession(std::wstring serviceFolder);

    /// Takes a signed file list. Ends any earlier update, even if this one is refused.
    Status Begin(std::string_view manifest, std::string_view signature);

    /// Whether the list has a file of this size at this index; asked before the file's bytes are read.
    Status Expects(uint32_t index, uint64_t size) const;

    Status StoreFile(uint32_t index, std::string_view bytes);

    /// Puts the stored files in place, provided that every other listed file is already there.
    Status Apply();

    /// Whether any `Apply` of this session has replaced the service's own program.
    bool ServiceProgramReplaced() const { return serviceProgramReplaced_; }

private:
    Status CheckVersion(const std::string& version) const;
    Status ReplaceStagedFiles() const;
    void CreateParentFolders(const std::wstring& name) const;
    std::wstring PathOf(const std::wstring& name) const;
    std::wstring StagePath() const;
    std::wstring StagedFilePath(size_t index) const;

    const std::wstring serviceFolder_;
    std::vector<UpdateFileEntry> files_;
    bool serviceProgramReplaced_ = false;
};

/// Has the service manager stop this service and start its new program. Returns at once.
void RestartService();

}  // namespace kivo::service
