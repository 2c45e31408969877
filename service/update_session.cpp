/*
 * Carries one update from a signed list to replaced files. Begin checks the signature, the format
 * and the version before it changes anything in the service folder, then keeps the list in
 * `files_`. StoreFile writes each file to the staging folder under its index and marks it staged,
 * and Apply swaps the staged files in and clears the list. An empty `files_` means that no update
 * is under way, which Expects and Apply report as a failure. RestartService uses none of this
 * state.
 */
#include "service/update_session.h"

#include "service/crypto.h"
#include "service/file_swap.h"
#include "service/files.h"
#include "service/portable/version.h"
#include "service/signals.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kivo::service {
namespace {

constexpr std::string_view kLowestVersion = "0.4.01";
constexpr char kNoUpdate[] = "no update started";
constexpr char kDamagedFile[] = "update file is damaged";

/// Nothing when the file does not exist; an empty text when it cannot be read.
std::optional<std::string> ReadInstalledVersion(const std::wstring& path)
{
    const win32::Handle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        // Kept apart from a missing file: CheckVersion lets an update pass when there is no
        // version file, but refuses it when the file is there and cannot be read.
        return "";
    }

    std::string text(256, '\0');
    text.resize(ReadSome(file.get(), text));
    // For a text of nothing but blanks and line ends the search gives `npos`, and adding 1 wraps
    // it to 0, so the whole text goes.
    text.erase(text.find_last_not_of("\n\r ") + 1);
    return text;
}

}  // namespace

UpdateSession::UpdateSession(std::wstring serviceFolder) : serviceFolder_(std::move(serviceFolder)) {}

Status UpdateSession::Begin(std::string_view manifest, std::string_view signature)
{
    files_.clear();
    if (!VerifyManifestSignature(manifest, signature))
        return Failure("bad update signature");
    std::optional<FileList> list = ParseFileList(manifest);
    if (!list)
        return Failure("bad update manifest");
    if (const Status status = CheckVersion(list->version); !status.Ok())
        return status;

    DeleteBackupLeftovers(serviceFolder_);
    CreateDirectoryW(StagePath().c_str(), nullptr);
    files_ = std::move(list->entries);
    // Staged files are named by index alone, so a file left from an earlier list could otherwise
    // lie under the name of a different file of this one.
    for (size_t index = 0; index < files_.size(); ++index)
        DeleteFileW(StagedFilePath(index).c_str());
    return Success();
}

/// An old list keeps its good signature for ever, so only the version stands between a client and a downgrade.
Status UpdateSession::CheckVersion(const std::string& version) const
{
    // Equal versions pass: 0.4.1 has the same parts as the lowest version, while 0.4.0 is refused.
    if (IsNewerVersion(kLowestVersion, version))
        return Failure("version " + version + " is older than this service installs");

    const std::optional<std::string> installed = ReadInstalledVersion(PathOf(L"version.txt"));
    if (!installed)
        return Success();
    // IsNewerVersion counts an invalid version as 0, so without this check an unreadable version
    // file would let an older version in.
    if (ParseVersion(*installed).empty())
        return Failure("cannot read the installed version");
    if (!IsNewerVersion(version, *installed))
        return Failure("version " + version + " is not newer than " + *installed);
    return Success();
}

Status UpdateSession::Expects(uint32_t index, uint64_t size) const
{
    if (files_.empty())
        return Failure(kNoUpdate);
    // Must come before `files_[index]` is read, since the index comes from the caller.
    if (index >= files_.size())
        return Failure("no such file in the update");
    return size == files_[index].size ? Success() : Failure(kDamagedFile);
}

Status UpdateSession::StoreFile(uint32_t index, std::string_view bytes)
{
    if (const Status status = Expects(index, bytes.size()); !status.Ok())
        return status;
    if (Sha256Of(bytes) != files_[index].sha256)
        return Failure(kDamagedFile);

    const std::wstring path = StagedFilePath(index);
    win32::Handle file = CreateFreshFile(path);
    if (!file) {
        // Read at once, because later system calls may overwrite the thread's last error.
        const DWORD error = GetLastError();
        return Failure("cannot write update file", error);
    }
    if (!WriteAll(file.get(), bytes)) {
        // The handle is closed first, since an open handle can keep the file from being deleted.
        file.reset();
        DeleteFileW(path.c_str());
        return Failure("cannot write update file");
    }
    files_[index].staged = true;
    return Success();
}

Status UpdateSession::Apply()
{
    if (files_.empty())
        return Failure(kNoUpdate);
    for (const UpdateFileEntry& file : files_) {
        // A file that was not sent must already be installed with the listed hash. This lets a
        // client send only the files that changed, and it runs for the whole list before the first
        // file is replaced.
        if (!file.staged && Sha256OfFile(PathOf(file.name)) != file.sha256)
            return Failure("a file is missing from the update");
    }
    if (const Status status = ReplaceStagedFiles(); !status.Ok())
        return status;

    // Has to run before `files_` is cleared. The `|=` keeps the flag set when a later update in
    // the same session leaves the program alone.
    serviceProgramReplaced_ |= std::ranges::any_of(
        files_, [](const UpdateFileEntry& file) { return file.staged && file.name == L"kivovpn-service.exe"; });
    files_.clear();
    RemoveDirectoryW(StagePath().c_str());
    return Success();
}

Status UpdateSession::ReplaceStagedFiles() const
{
    FileSwap swap;
    for (size_t index = 0; index < files_.size(); ++index) {
        const UpdateFileEntry& file = files_[index];
        if (!file.staged)
            continue;
        CreateParentFolders(file.name);
        if (const DWORD error = swap.Replace(PathOf(file.name), StagedFilePath(index)))
            return Failure("cannot replace files", error);
    }
    // Reached only when every staged file has been replaced; after a failure `swap` is destroyed
    // without a commit.
    swap.Commit();
    return Success();
}

void UpdateSession::CreateParentFolders(const std::wstring& name) const
{
    // CreateDirectoryW makes one level at a time, so the outer folder comes first: `a\b\c.txt`
    // creates `a`, then `a\b`. A folder that already exists only makes the call fail, which is
    // ignored.
    for (size_t end = name.find(L'\\'); end != std::wstring::npos; end = name.find(L'\\', end + 1))
        CreateDirectoryW(PathOf(name.substr(0, end)).c_str(), nullptr);
}

std::wstring UpdateSession::PathOf(const std::wstring& name) const
{
    return serviceFolder_ + L'\\' + name;
}

std::wstring UpdateSession::StagePath() const
{
    return PathOf({kStageFolder.begin(), kStageFolder.end()});
}

std::wstring UpdateSession::StagedFilePath(size_t index) const
{
    return StagePath() + L'\\' + std::to_wstring(index);
}

void RestartService()
{
    std::wstring system(MAX_PATH, L'\0');
    // On success the returned length leaves out the final null, so this trims the string to the
    // path itself. Full paths keep the search order from deciding which programs run.
    system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
    const std::wstring net = L'"' + system + L"\\net.exe\"";
    const std::wstring start = net + L" start " + kServiceName;
    // The service manager refuses a start while the old process is still ending, which it may be for a moment after
    // the stop. So the start is tried again after one second and after two more: once the service runs, a further
    // start only fails. A plain sequence, because some versions of cmd.exe mishandle its conditional operators.
    const std::wstring pause = L" & \"" + system + L"\\ping.exe\" -n ";
    // cmd.exe strips the outermost pair of quotes here, which leaves the inner ones around the
    // program paths. Ping serves as the timer: it waits about a second between echoes, so a count
    // of 2 takes about one second and 3 about two.
    std::wstring commandLine = L"cmd.exe /c \"" + net + L" stop " + kServiceName + L" & " + start + pause +
                               L"2 127.0.0.1 >nul & " + start + pause + L"3 127.0.0.1 >nul & " + start + L'"';

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (CreateProcessW((system + L"\\cmd.exe").c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                       nullptr, system.c_str(), &startup, &created)) {
        // Closing the handles does not end the new process, which has to outlive this one to start
        // the service again.
        CloseHandle(created.hThread);
        CloseHandle(created.hProcess);
    }
}

}  // namespace kivo::service
