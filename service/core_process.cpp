#include "service/core_process.h"

#include "service/files.h"
#include "service/portable/command.h"
#include "service/portable/config_screening.h"
#include "service/portable/stream_reader.h"

#include <functional>
#include <utility>

namespace kivo::service {
namespace {

constexpr DWORD kStartTimeoutMs = 20'000;
constexpr DWORD kCloseTimeoutMs = 3'000;
constexpr DWORD kTerminateTimeoutMs = 5'000;
constexpr DWORD kReaderPatienceMs = 250;

BOOL WINAPI IgnoreConsoleControl(DWORD type)
{
    return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
}

/// A break can only be sent from inside the core's console. Only the pipe thread ever attaches to one.
bool SendBreak(DWORD processId)
{
    [[maybe_unused]] static const BOOL installed = SetConsoleCtrlHandler(IgnoreConsoleControl, TRUE);
    FreeConsole();
    if (!AttachConsole(processId))
        return false;
    const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, processId);
    FreeConsole();
    return sent;
}

win32::Handle ConfineToJob(HANDLE process)
{
    win32::Handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(job.get(), process);
    return job;
}

/// Returns the system's error code, or 0 with `created` filled in.
DWORD CreateSuspendedCore(const std::wstring& configPath, HANDLE output, PROCESS_INFORMATION& created)
{
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const win32::Handle input(
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inheritable, OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output;
    startup.hStdError = output;

    const std::wstring program = CoreProgram();
    const std::wstring folder = CoreFolder();
    std::wstring commandLine = L'"' + program + L"\" run -c \"" + configPath + L'"';
    SetEnvironmentVariableW(L"XRAY_LOCATION_ASSET", folder.c_str());
    const bool succeeded = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED, nullptr,
                                          folder.c_str(), &startup, &created);
    return succeeded ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

Status CoreProcess::Start(std::string_view configuration)
{
    Stop();
    if (configuration.empty() || configuration.size() > kMaxDocumentSize)
        return Failure("bad config size");
    if (std::string refusal = ScreenCoreConfig(configuration); !refusal.empty())
        return Failure(std::move(refusal));
    if (!PathExists(CoreProgram()))
        return Failure("xray.exe not found next to the service");

    Status status = WriteConfiguration(configuration);
    if (status.Ok())
        status = Launch();
    if (status.Ok())
        status = AwaitStart();
    if (!status.Ok())
        Stop();
    return status;
}

Status CoreProcess::WriteConfiguration(std::string_view configuration)
{
    configPath_ = PrepareCoreConfigPath();
    if (configPath_.empty())
        return Failure("cannot prepare the data folder");

    const win32::Handle file = CreateFreshFile(configPath_);
    return file && WriteAll(file.get(), configuration) ? Success() : Failure("cannot write config");
}

Status CoreProcess::Launch()
{
    win32::Handle writeEnd;  // Closed on return, so that the output ends when the core does.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!CreatePipe(output_.put(), writeEnd.put(), &inheritable, 0))
        return Failure("cannot create output pipe");
    SetHandleInformation(output_.get(), HANDLE_FLAG_INHERIT, 0);

    PROCESS_INFORMATION created{};
    if (const DWORD error = CreateSuspendedCore(configPath_, writeEnd.get(), created))
        return Failure("cannot start xray", error);
    const win32::Handle mainThread(created.hThread);
    process_.reset(created.hProcess);
    job_ = ConfineToJob(process_.get());

    started_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    tail_.Clear();
    outputReader_.reset(CreateThread(nullptr, 0, RunOutputReaderThread, this, 0, nullptr));
    if (!outputReader_)
        return Failure("cannot start xray", GetLastError());

    ResumeThread(mainThread.get());
    return Success();
}

Status CoreProcess::AwaitStart()
{
    const HANDLE outcomes[] = {started_.get(), process_.get()};
    const DWORD outcome = WaitForMultipleObjects(2, outcomes, FALSE, kStartTimeoutMs);
    if (outcome == WAIT_OBJECT_0)
        return Success();
    if (outcome != WAIT_OBJECT_0 + 1)
        return Failure("xray did not start in 20 seconds: " + OutputTail());

    DWORD exitCode = 0;
    GetExitCodeProcess(process_.get(), &exitCode);
    JoinOutputReader();  // The core's last words say why it ended.
    return Failure("xray exited with code " + std::to_string(exitCode) + ": " + OutputTail());
}

void CoreProcess::Stop()
{
    if (process_) {
        if (IsRunning())
            AppendLog(RequestExit());
        if (job_)
            TerminateJobObject(job_.get(), 1);
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), kTerminateTimeoutMs);
    }
    JoinOutputReader();

    process_.reset();
    job_.reset();
    output_.reset();
    started_.reset();
    if (!configPath_.empty())
        DeleteFileW(std::exchange(configPath_, {}).c_str());
}

/// Returns the log line that tells how it went.
std::string CoreProcess::RequestExit()
{
    if (!SendBreak(GetProcessId(process_.get())))
        return "service: could not ask Xray to close, terminated";
    if (WaitForSingleObject(process_.get(), kCloseTimeoutMs) != WAIT_OBJECT_0)
        return "service: Xray did not close in time, terminated";
    return "service: Xray closed on request";
}

void CoreProcess::JoinOutputReader()
{
    // A process that the core left behind can hold the output open, and the reader would wait for ever.
    while (outputReader_ && WaitForSingleObject(outputReader_.get(), kReaderPatienceMs) == WAIT_TIMEOUT)
        CancelSynchronousIo(outputReader_.get());
    outputReader_.reset();
}

bool CoreProcess::IsRunning() const
{
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

DWORD WINAPI CoreProcess::RunOutputReaderThread(void* self)
{
    static_cast<CoreProcess*>(self)->ReadOutput();
    return 0;
}

void CoreProcess::ReadOutput()
{
    StreamReader reader(std::bind_front(ReadSome, output_.get()), StreamReader::kCoreOutputLimits);
    while (const auto line = reader.ReadLine()) {
        log_.Append(*line);
        tail_.Append(*line);
        if (line->find("started") != std::string::npos)
            SetEvent(started_.get());
    }
}

std::string CoreProcess::OutputTail()
{
    return tail_.Take(" | ");
}

void CoreProcess::AppendLog(std::string line)
{
    log_.Append(std::move(line));
}

std::string CoreProcess::TakeLog()
{
    return log_.Take("\x1f");
}

}  // namespace kivo::service
