// No accepted file list may name a path outside the service folder, or carry a version that cannot be compared.

#include "service/portable/file_list.h"
#include "service/portable/version.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

using namespace kivo::service;

static bool staysInside(std::wstring name)
{
    std::ranges::replace(name, L'\\', L'/');
    const std::filesystem::path path(name);
    return path.is_relative() && path.has_filename() && path.lexically_normal().wstring() == name &&
           *path.begin() != ".." && *path.begin() != kStageFolder && name.find(L':') == std::wstring::npos;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto list = ParseFileList({reinterpret_cast<const char*>(data), size});
    if (!list)
        return 0;
    if (IsNewerVersion(list->version, list->version) || !IsNewerVersion(list->version + ".1", list->version))
        std::abort();
    if (!std::ranges::all_of(list->entries, staysInside, &UpdateFileEntry::name))
        std::abort();
    return 0;
}
