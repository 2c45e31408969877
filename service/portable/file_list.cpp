#include "service/portable/file_list.h"

#include "service/portable/scanning.h"
#include "service/portable/version.h"

#include <algorithm>
#include <span>
#include <unordered_set>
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

/// Windows takes names without regard to letter case, so "a.txt" and "A.TXT" are one file. The names hold ASCII only,
/// no backslash and no final dot or blank, which leaves the case as the one way in which two of them can meet.
std::wstring FileKey(std::wstring name)
{
    std::ranges::transform(name, name.begin(), [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; });
    return name;
}

/// Two entries for one file would be replaced one after the other, and the second would take the first one's new
/// bytes for the old ones.
bool NamesEachFileOnce(const std::vector<UpdateFileEntry>& entries)
{
    std::unordered_set<std::wstring> seen;
    return std::ranges::all_of(entries,
                               [&](const UpdateFileEntry& entry) { return seen.insert(FileKey(entry.name)).second; });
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

    if (ParseVersion(list.version).empty() || list.entries.empty() || list.entries.size() > kMaxEntries ||
        !NamesEachFileOnce(list.entries))
        return std::nullopt;
    return list;
}

}  // namespace kivo::service
