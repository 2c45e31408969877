#pragma once

#include "app/base/clock.h"
#include "app/platform/files.h"

namespace kivo {

/// "debug.log": while it lives, every `logLine` goes there with its time and is in the file when the call returns. The
/// file keeps its newest lines within 512 KiB, and another program may delete or move it meanwhile: it comes back.
/// Failures only lose the line.
class DebugLog {
public:
    DebugLog(Disk& disk, const QString& folder);
    ~DebugLog();

private:
    void append(const QString& message);
    SharedFile* ensureOpen();
    void trimIfLong();

    Disk& disk_;
    QString path_;
    std::unique_ptr<SharedFile> file_;
    Stopwatch sinceExistenceCheck_;
};

/// Sends Qt's own warnings, and the error that ends the process, to the log.
void installErrorHooks();

}  // namespace kivo
