#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::service {

/// The folder below the service's own in which an update's files wait. No listed name may begin with it.
inline constexpr std::string_view kStageFolder = "update-stage";

struct UpdateFileEntry {
    std::string sha256;  ///< 64 lower-case hexadecimal digits.
    uint64_t size = 0;
    std::wstring name;  ///< Relative to the service folder, with backslashes.
    bool staged = false;
};

/// The signed list of every file of one version.
struct FileList {
    std::string version;
    std::vector<UpdateFileEntry> entries;
};

/// Nothing when any line breaks the format: a list is taken whole or not at all.
std::optional<FileList> ParseFileList(std::string_view text);

/// Whether a "/"-separated name stays inside the service folder and outside the staging folder.
bool IsValidUpdateFileName(std::string_view name);

}  // namespace kivo::service
