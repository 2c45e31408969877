#include "app/platform/win32/win32_service_pipe.h"

#include "common/win32_handle.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <chrono>

namespace kivo {
namespace {

constexpr Duration kMissingPatience = 2s;
constexpr Duration kBusyPatience = 6s;
constexpr DWORD kLongestBusyWaitMs = 2000;

/// For the worker threads, which wait in real time and may not use the app's clock.
class Deadline {
public:
    explicit Deadline(Duration limit) : end_(std::chrono::steady_clock::now() + limit) {}

    DWORD remainingMs() const
    {
        return static_cast<DWORD>(
            std::max(0ms, std::chrono::ceil<Duration>(end_ - std::chrono::steady_clock::now())).count());
    }

private:
    const std::chrono::steady_clock::time_point end_;
};

/// Any user can create a pipe of this name while the service is down, but cannot give it one of these owners.
bool isTrustedPipeOwner(HANDLE pipe)
{
    PSID owner = nullptr;
    win32::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (GetSecurityInfo(pipe, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        descriptor.put()) != ERROR_SUCCESS)
        return false;
    return owner && (IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
}

win32::Handle openServicePipe(const std::wstring& name)
{
    // Identification only: whoever serves the pipe may learn who we are, but not act as us.
    constexpr DWORD kFlags = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
    const Deadline missing(kMissingPatience);
    const Deadline busy(kBusyPatience);
    while (true) {
        win32::Handle pipe(
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, kFlags, nullptr));
        if (pipe)
            return isTrustedPipeOwner(pipe.get()) ? std::move(pipe) : win32::Handle();

        const bool isMissing = GetLastError() == ERROR_FILE_NOT_FOUND;
        const DWORD remaining = (isMissing ? missing : busy).remainingMs();
        if (remaining == 0)
            return {};
        if (isMissing)
            Sleep(250);
        else if (!WaitNamedPipeW(name.c_str(), std::min(kLongestBusyWaitMs, remaining)))
            Sleep(100);
    }
}

/// What a connection shares with its worker, so that the handle is never closed under a transfer.
struct Channel {
    win32::Handle pipe;
    win32::Handle closing{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

/// Runs `ReadFile` or `WriteFile` to its end or the deadline. Gives the bytes moved; 0 is a failure.
DWORD overlappedTransfer(const Channel& channel, auto transfer, auto* bytes, qsizetype size, const Deadline& deadline)
{
    const win32::Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done)
        return 0;
    OVERLAPPED overlapped{};
    overlapped.hEvent = done.get();

    if (!transfer(channel.pipe.get(), bytes, static_cast<DWORD>(size), nullptr, &overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING)
            return 0;
        const HANDLE events[] = {done.get(), channel.closing.get()};
        if (WaitForMultipleObjects(2, events, FALSE, deadline.remainingMs()) != WAIT_OBJECT_0)
            CancelIoEx(channel.pipe.get(), &overlapped);
    }
    // Also after a cancellation: the system must be done with the buffer before it goes.
    DWORD count = 0;
    return GetOverlappedResult(channel.pipe.get(), &overlapped, &count, TRUE) ? count : 0;
}

std::optional<QByteArray> pipeExchange(const Channel& channel, QByteArrayView request, Duration timeout)
{
    const Deadline deadline(timeout);
    while (!request.empty()) {
        const DWORD written = overlappedTransfer(channel, WriteFile, request.data(), request.size(), deadline);
        if (written == 0)
            return std::nullopt;
        request = request.sliced(written);
    }

    QByteArray reply;
    char buffer[4096];
    while (const DWORD count = overlappedTransfer(channel, ReadFile, buffer, sizeof buffer, deadline)) {
        const qsizetype searched = reply.size();
        if (const qsizetype end = reply.append(buffer, count).indexOf('\n', searched); end >= 0)
            return reply.first(end);
    }
    return std::nullopt;
}

class Win32ServiceConnection final : public ServiceConnection {
public:
    explicit Win32ServiceConnection(win32::Handle pipe) { channel_->pipe = std::move(pipe); }
    ~Win32ServiceConnection() override { SetEvent(channel_->closing.get()); }

    Task<std::optional<QByteArray>> exchange(QByteArray request, Duration timeout) override
    {
        return runOnWorker([channel = channel_, request, timeout]() mutable {
            // The worker lets go here, so that a closed pipe is free by the time the caller hears of it.
            return pipeExchange(*std::exchange(channel, nullptr), request, timeout);
        });
    }

private:
    const std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
};

}  // namespace

Task<std::unique_ptr<ServiceConnection>> Win32ServicePipe::open()
{
    return runOnWorker([name = name_]() -> std::unique_ptr<ServiceConnection> {
        win32::Handle pipe = openServicePipe(name);
        return pipe ? std::make_unique<Win32ServiceConnection>(std::move(pipe)) : nullptr;
    });
}

}  // namespace kivo
