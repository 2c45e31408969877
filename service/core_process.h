#pragma once

#include "common/win32_handle.h"
#include "service/portable/line_ring.h"
#include "service/portable/status.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace kivo::service {

/// The service's one proxy core and its log. The core runs only on a screened configuration, and inside a job that
/// kills it should the service die.
class CoreProcess {
public:
    ~CoreProcess() { Stop(); }

    /// Stops the running core, whatever follows, starts a new one and waits for it to report that it has started.
    Status Start(std::string_view configuration);

    /// Asks the core to close, so that it can remove its adapter, ends it, and deletes its configuration.
    void Stop();

    bool IsRunning() const;

    void AppendLog(std::string line);

    /// Empties the log and returns its lines joined by the byte 0x1F.
    std::string TakeLog();

private:
    Status WriteConfiguration(std::string_view configuration);
    Status Launch();
    Status AwaitStart();
    std::string RequestExit();
    void JoinOutputReader();
    static DWORD WINAPI RunOutputReaderThread(void* self);
    void ReadOutput();
    std::string OutputTail();

    win32::Handle process_;
    win32::Handle job_;
    win32::Handle output_;
    win32::Handle started_;
    win32::Handle outputReader_;
    LineRing tail_{8};  // Quoted when a start fails.
    LineRing log_{400};
    std::wstring configPath_;
};

}  // namespace kivo::service
