#include "service/pipe_server.h"

#include "common/service_pipe_name.h"
#include "service/file_swap.h"
#include "service/files.h"
#include "service/pipe_connection.h"
#include "service/portable/ownership.h"
#include "service/security_descriptor.h"
#include "service/signals.h"
#include "service/update_session.h"

namespace kivo::service {
namespace {

// Clients trust the pipe for its owner. Interactive users may talk; nobody else but SYSTEM and administrators.
constexpr wchar_t kPipeSecurity[] = L"O:BAD:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;IU)";
constexpr DWORD kPipeBufferSize = 64 * 1024;
constexpr DWORD kRetryIntervalMs = 1'000;

/// Fails while another process holds the name, rather than joining that process's pipe.
win32::Handle CreateServicePipe()
{
    const SecurityDescriptor descriptor = ParseSecurityDescriptor(kPipeSecurity);
    if (!descriptor)
        return {};
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    return win32::Handle(CreateNamedPipeW(kServicePipeName, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                          1, kPipeBufferSize, kPipeBufferSize, 0, &attributes));
}

std::optional<uint32_t> TakeLoggedOffSession()
{
    const int64_t session = g_loggedOffSession.exchange(kNoSession);
    return session == kNoSession ? std::nullopt : std::optional(static_cast<uint32_t>(session));
}

void ApplyOwnershipRule(Tunnel& tunnel, bool restartDue)
{
    const bool kept = TunnelOutlivesClient({
        .killSwitchOn = tunnel.killSwitch.IsOn(),
        .serviceStopping = g_stopping,
        .restartDue = restartDue,
        .ownerSession = tunnel.ownerSession,
        .loggedOffSession = TakeLoggedOffSession(),
    });
    if (!kept) {
        tunnel.core.Stop();
        tunnel.killSwitch.CloseFilterEngine();
    }

    tunnel.core.TakeLog();  // The next client may be another user.
    if (kept) {
        tunnel.core.AppendLog(
            "service: the app left with the kill switch on; the tunnel and the block stay until it releases them");
    }
}

/// Returns whether the pipe instance is fit for another client.
bool ServeNextClient(HANDLE pipe, Tunnel& tunnel)
{
    const DWORD result = ConnectNamedPipe(pipe, nullptr) ? ERROR_SUCCESS : GetLastError();
    const bool connected = result == ERROR_SUCCESS || result == ERROR_PIPE_CONNECTED;
    const bool cameAndWent = result == ERROR_NO_DATA;

    const bool restartDue = connected && HandlePipeClient(pipe, tunnel);
    ApplyOwnershipRule(tunnel, restartDue);
    const bool reusable = DisconnectNamedPipe(pipe) && (connected || cameAndWent);
    if (restartDue)
        RestartService();
    return reusable;
}

void ServeOneInstance(Tunnel& tunnel)
{
    const win32::Handle pipe = CreateServicePipe();
    if (!pipe)
        return;

    g_livePipe = pipe.get();
    bool reusable = true;
    while (reusable && !g_stopping)
        reusable = ServeNextClient(pipe.get(), tunnel);
    g_livePipe = INVALID_HANDLE_VALUE;
}

}  // namespace

void RunPipeServer()
{
    DeleteBackupLeftovers(GetServiceDirectory());
    DeleteLeftoverCoreConfig();

    Tunnel tunnel;
    do {
        ServeOneInstance(tunnel);
    } while (WaitForSingleObject(g_stopEvent.get(), kRetryIntervalMs) == WAIT_TIMEOUT);
}

void WakePipeServer()
{
    // Anonymous, because a process that has taken the name must not get to act as SYSTEM.
    const win32::Handle client(CreateFileW(kServicePipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr));
}

}  // namespace kivo::service
