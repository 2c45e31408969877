// The service's shell: the conversation with the service control manager around the pipe thread.

#include "service/pipe_server.h"
#include "service/signals.h"

#include <windows.h>

#include <wtsapi32.h>

#include <system_error>
#include <thread>

namespace kivo::service {
namespace {

constexpr DWORD kUnblockIntervalMs = 100;

SERVICE_STATUS_HANDLE g_statusHandle = nullptr;

void ReportState(DWORD state, DWORD exitCode = NO_ERROR)
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwWin32ExitCode = exitCode;
    // In any other state no controls are accepted, so a stop is not delivered again once
    // STOP_PENDING is reported.
    if (state == SERVICE_RUNNING)
        status.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_SESSIONCHANGE;
    SetServiceStatus(g_statusHandle, &status);
}

// Only raises signals and returns; ServeUntilStopped, on the ServiceMain thread, does the waiting
// for the pipe thread.
DWORD WINAPI ServiceControlHandler(DWORD control, DWORD eventType, void* eventData, void*)
{
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        ReportState(SERVICE_STOP_PENDING);
        SetEvent(g_stopEvent.get());
    } else if (control == SERVICE_CONTROL_SESSIONCHANGE && eventType == WTS_SESSION_LOGOFF && eventData) {
        // Stored before the wake, because the woken pipe thread takes the value when it applies
        // the ownership rule.
        g_loggedOffSession = static_cast<const WTSSESSION_NOTIFICATION*>(eventData)->dwSessionId;
        WakePipeServer();
    }
    return NO_ERROR;
}

void RunPipeThread(std::atomic<bool>& done)
{
    RunPipeServer();
    // Set last, so that the unblocking loop goes on until RunPipeServer has returned and its
    // tunnel is destroyed.
    done = true;
}

void ServeUntilStopped()
{
    // Must outlive the thread that refers to it: the jthread, declared later, is destroyed and
    // joined first.
    std::atomic<bool> done = false;
    const std::jthread pipeThread(RunPipeThread, std::ref(done));

    WaitForSingleObject(g_stopEvent.get(), INFINITE);
    // Raised before the first cancellation, so that a loop whose blocking call was cancelled sees
    // the stop and ends.
    g_stopping = true;
    // The thread may begin another blocking call just after one was cancelled, hence the repetition.
    while (!done) {
        if (const HANDLE pipe = g_livePipe; pipe != INVALID_HANDLE_VALUE)
            CancelIoEx(pipe, nullptr);
        WakePipeServer();
        Sleep(kUnblockIntervalMs);
    }
}

void WINAPI ServiceMain(DWORD, wchar_t**)
{
    g_statusHandle = RegisterServiceCtrlHandlerExW(kServiceName, ServiceControlHandler, nullptr);
    if (!g_statusHandle)
        return;

    ReportState(SERVICE_RUNNING);
    try {
        ServeUntilStopped();
        ReportState(SERVICE_STOPPED);
    } catch (const std::system_error&) {
        // Thrown by the jthread constructor when no thread can be started.
        ReportState(SERVICE_STOPPED, ERROR_SERVICE_NO_THREAD);
    }
}

int ServiceProcessMain()
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Manual reset, because ServeUntilStopped and the retry wait in RunPipeServer both wait for it
    // and neither may use up the signal. Created before the dispatcher runs, as the control
    // handler sets it.
    g_stopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));

    const SERVICE_TABLE_ENTRYW services[] = {{const_cast<wchar_t*>(kServiceName), ServiceMain}, {}};
    return StartServiceCtrlDispatcherW(services) ? 0 : 1;
}

}  // namespace
}  // namespace kivo::service

int main()
{
    return kivo::service::ServiceProcessMain();
}
