#include "service/portable/file_list.h"

#include "service/portable/scanning.h"
#include "service/portable/version.h"

#include <algorithm>
#include <span>
#include <utility>

namespace kivo::service {
namespace {

constexpr size_t kMaxEntries = 4000;
constexpr size_t kMaxNameLength = 180;
constexpr size_t kHashLength = 64;
constexpr std::string_view kNameAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-+ ()@/";

/// Windows drops a final dot or blank, which would give one file two names. This also rules out "." and "..".
bool IsValidNamePart(std::string_view part)
{
    return !part.empty() && !part.ends_with('.') && !part.ends_with(' ');
}

/// Reads "<sha256> <size> <name>".
std::optional<UpdateFileEntry> ParseEntry(std::string_view line)
{
    constexpr size_t kShortestLine = kHashLength + std::string_view(" 1 a").size();
    const std::string_view hash = line.substr(0, kHashLength);
    if (line.size() < kShortestLine || !IsLowerHex(hash, kHashLength) || line[kHashLength] != ' ')
        return std::nullopt;

    std::string_view rest = line.substr(kHashLength + 1);
    const size_t blank = rest.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = rest.substr(blank + 1);
    if (!IsValidUpdateFileName(name))
        return std::nullopt;

    UpdateFileEntry entry{std::string(hash), ConsumeNumber<uint64_t>(rest), {name.begin(), name.end()}};
    std::ranges::replace(entry.name, L'/', L'\\');
    return entry;
}

}  // namespace

bool IsValidUpdateFileName(std::string_view name)
{
    return name.size() <= kMaxNameLength && ConsistsOf(name, kNameAlphabet) && !name.starts_with(kStageFolder) &&
           std::ranges::all_of(Split(name, '/'), IsValidNamePart);
}

std::optional<FileList> ParseFileList(std::string_view text)
{
    if (!Consume(text, "kivovpn-update 1\nversion "))
        return std::nullopt;

    const std::vector<std::string_view> lines = Split(text, '\n');
    FileList list{std::string(lines.front()), {}};
    for (const std::string_view line : std::span(lines).subspan(1)) {
        if (line.empty())
            continue;
        std::optional<UpdateFileEntry> entry = ParseEntry(line);
        if (!entry)
            return std::nullopt;
        list.entries.push_back(std::move(*entry));
    }

    if (ParseVersion(list.version).empty() || list.entries.empty() || list.entries.size() > kMaxEntries)
        return std::nullopt;
    return list;
}

}  // namespace kivo::service
