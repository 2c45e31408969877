/*
 * Implements the platform interfaces with direct Win32 calls and joins them with the Qt processes
 * and network into one Platform. The implementations are created once, on the first request, and
 * each later request refers to the same objects. Failures take two forms: disk writes and
 * cryptographic calls throw, while queries and shared files answer with none, null or false. At
 * the end of the app, child processes are killed before the process terminates itself.
 */
#include "app/platform/win32/win32_platform.h"

#include "app/platform/qt/qt_network.h"
#include "app/platform/qt/qt_processes.h"
#include "app/platform/win32/win32_registry.h"
#include "app/platform/win32/win32_text.h"
#include "common/win32_ecdsa.h"
#include "common/win32_handle.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QOperatingSystemVersion>
#include <QSysInfo>

#include <wincrypt.h>
#include <wininet.h>

#include <array>
#include <cstdlib>

namespace kivo {
namespace {

using win32::wide;

class Win32System final : public System {
public:
    std::optional<QString> environmentVariable(const QString& name) const override
    {
        const QByteArray key = name.toLatin1();
        // Asked separately, so that an unset variable gives none and not an empty string.
        if (!qEnvironmentVariableIsSet(key.constData()))
            return std::nullopt;
        return qEnvironmentVariable(key.constData());
    }

    QString programPath() const override { return QCoreApplication::applicationFilePath(); }

    std::optional<OsVersion> osVersion() const override
    {
        const auto version = QOperatingSystemVersion::current();
        // On Windows the micro version is the build number: 10.0.19045 gives {10, 0, 19045}. Zero
        // or less means that the version is not known.
        if (version.microVersion() <= 0)
            return std::nullopt;
        return OsVersion{version.majorVersion(), version.minorVersion(), version.microVersion()};
    }

    QString hostName() const override { return QSysInfo::machineHostName(); }

    /// The user's locale, such as "ru-RU", which may differ from the language of Windows' own texts.
    QString localeName() const override { return QLocale::system().name().replace('_', '-'); }

    bool isElevated() const override
    {
        // The token does not change while the process runs.
        static const bool elevated = [] {
            alignas(SID) std::array<BYTE, SECURITY_MAX_SID_SIZE> administrators{};
            DWORD size = administrators.size();
            BOOL member = FALSE;
            // The null token stands for the caller's own. An administrator who runs without
            // elevation has the group for denial only, so `member` stays false. A failed call also
            // counts as not elevated.
            return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators.data(), &size) &&
                   CheckTokenMembership(nullptr, administrators.data(), &member) && member;
        }();
        return elevated;
    }

    std::optional<bool> readBatterySaver() const override
    {
        SYSTEM_POWER_STATUS status{};
        if (!GetSystemPowerStatus(&status))
            return std::nullopt;
        // SystemStatusFlag, which older headers know only as a reserved byte.
        return reinterpret_cast<const BYTE*>(&status)[3] == 1;
    }

    QString decodeConsoleText(const QByteArray& bytes) const override
    {
        // One UTF-16 unit for each byte is room enough, so no first call is needed to measure the
        // text.
        QString text(bytes.size(), Qt::Uninitialized);
        const int length = MultiByteToWideChar(CP_OEMCP, 0, bytes.constData(), int(bytes.size()),
                                               reinterpret_cast<wchar_t*>(text.data()), int(text.size()));
        // Zero means empty input or a failed conversion. Latin-1 then gives an empty text or at
        // least keeps the ASCII part readable.
        return length > 0 ? text.first(length) : QString::fromLatin1(bytes);
    }

    QByteArray dpapiTransform(const QByteArray& bytes, Dpapi direction) const override
    {
        DATA_BLOB input{DWORD(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData()))};
        DATA_BLOB output{};
        // With UI forbidden, a call that would need a prompt fails and does not wait for the user.
        const BOOL done =
            direction == Dpapi::protect
                ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
        if (!done)
            throw Error("DPAPI failed");
        // The system allocates the output and leaves it to the caller to free. The owner does so
        // after the returned array has copied the bytes.
        const win32::LocalMemory<BYTE*> result(output.pbData);
        return {reinterpret_cast<const char*>(result.get()), qsizetype(output.cbData)};
    }

    bool verifyEcdsaP256(std::span<const uchar> key, const QByteArray& digest,
                         const QByteArray& signature) const override
    {
        const auto view = [](const QByteArray& bytes) {
            return std::span(reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()));
        };
        const win32::EcdsaCheck check = win32::CheckEcdsaP256(key, view(digest), view(signature));
        // A step that failed says nothing about the signature, so it throws, and false is kept for
        // a signature that does not match. The cast shows a negative status as plain hex:
        // -1073741811 becomes 0xc000000d.
        if (check.failedStep)
            throw Error(
                QString("%1 gave status 0x%2").arg(check.failedStep).arg(uint(check.status), 8, 16, QChar(u'0')));
        return check.valid;
    }

    void announceProxyChange() override
    {
        // The first call announces that the settings have changed, the second has them read again
        // from the registry.
        InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
        InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
    }
};

// Reads and writes share the handle's single file pointer, so each one seeks first, and calls on
// one object must not overlap.
class Win32SharedFile final : public SharedFile {
public:
    explicit Win32SharedFile(win32::Handle file) : file_(std::move(file)) {}

    std::optional<qint64> size() override
    {
        LARGE_INTEGER size{};
        return GetFileSizeEx(file_.get(), &size) ? std::optional<qint64>(size.QuadPart) : std::nullopt;
    }

    std::optional<QByteArray> read(qint64 position, qint64 length) override
    {
        QByteArray bytes(length, Qt::Uninitialized);
        DWORD got = 0;
        if (!seek(position) || !ReadFile(file_.get(), bytes.data(), DWORD(length), &got, nullptr))
            return std::nullopt;
        // Near the end of the file fewer bytes come back: 50 asked at position 80 of a 100-byte
        // file give 20. At or past the end the result is empty, not none.
        bytes.truncate(got);
        return bytes;
    }

    bool write(qint64 position, const QByteArray& bytes) override
    {
        DWORD written = 0;
        // A short write counts as failure, though part of the bytes may already be in the file.
        return seek(position) && WriteFile(file_.get(), bytes.constData(), DWORD(bytes.size()), &written, nullptr) &&
               written == DWORD(bytes.size());
    }

    // The end is set where the pointer stands, so this both cuts and extends.
    bool resize(qint64 length) override { return seek(length) && SetEndOfFile(file_.get()); }

private:
    bool seek(qint64 position)
    {
        LARGE_INTEGER distance{};
        distance.QuadPart = position;
        return SetFilePointerEx(file_.get(), distance, nullptr, FILE_BEGIN);
    }

    win32::Handle file_;
};

class Win32Disk final : public Disk {
public:
    void writeDurably(const QString& path, const QByteArray& bytes) override
    {
        makeFolder(QFileInfo(path).path());
        const QString name = QDir::toNativeSeparators(path);
        // An existing file is emptied at once, so a crash before the flush can leave it
        // incomplete. Share mode 0 keeps others from opening it meanwhile.
        const win32::Handle file(
            CreateFileW(wide(name), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || !WriteFile(file.get(), bytes.constData(), DWORD(bytes.size()), &written, nullptr) ||
            written != bytes.size() || !FlushFileBuffers(file.get()))
            throw lastError(name);
    }

    void replace(const QString& source, const QString& target) override
    {
        const QString from = QDir::toNativeSeparators(source);
        const QString to = QDir::toNativeSeparators(target);
        // Write-through returns only when the move has reached the disk. Copying is not allowed,
        // so a move to another volume fails.
        if (!MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw lastError(to);
    }

    std::unique_ptr<SharedFile> openShared(const QString& path) override
    {
        // Qt's files share neither deletion nor renaming, and a user must be able to clear the log while the app runs.
        win32::Handle file(CreateFileW(wide(QDir::toNativeSeparators(path)), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return nullptr;
        return std::make_unique<Win32SharedFile>(std::move(file));
    }

private:
    static FileError lastError(const QString& path)
    {
        // Fetched before anything else, as building the message may overwrite the thread's last
        // error.
        const DWORD code = GetLastError();
        return FileError(path + ": " + win32::errorMessage(code));
    }
};

}  // namespace

Platform win32Platform()
{
    // Children that inherit handles would otherwise keep the app's own streams open, and a program
    // reading them would wait until those children had ended too. Done once, before the first
    // child can start through this platform.
    [[maybe_unused]] static const bool streamsKept = [] {
        for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
            SetHandleInformation(GetStdHandle(stream), HANDLE_FLAG_INHERIT, 0);
        return true;
    }();
    // Static because the returned Platform only refers to these objects, however often it is
    // copied.
    static Win32System system;
    static Win32Registry registry;
    static QtProcesses processes;
    static QtNetwork network;
    static Win32Disk disk;
    return {system, registry, processes, network, disk};
}

void endThisProcess(int exitCode)
{
    // Must come first: termination runs no destructors, so nothing later would kill the children.
    // It may hold the caller for up to two seconds.
    QtProcesses::endEveryChild();
    TerminateProcess(GetCurrentProcess(), UINT(exitCode));
    std::abort();
}

}  // namespace kivo
