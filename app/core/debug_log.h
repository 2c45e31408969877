#pragma once

#include "app/base/clock.h"

#include <QFile>

namespace kivo {

/// "debug.log": while it lives, every `logLine` goes there with its time and is in the file when the call returns. The
/// file keeps its newest lines within 512 KiB and comes back when it is deleted. Failures only lose the line.
class DebugLog {
public:
    explicit DebugLog(const QString& folder);
    ~DebugLog();

private:
    void append(const QString& message);
    bool ensureOpen();
    void trimIfLong();

    QFile file_;
    Stopwatch sinceExistenceCheck_;
};

/// Sends Qt's own warnings, and the error that ends the process, to the log.
void installErrorHooks();

}  // namespace kivo
