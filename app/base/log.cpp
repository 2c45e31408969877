#include "app/base/log.h"

namespace kivo {
namespace {

std::function<void(const QString&)> logSink;

}  // namespace

void logLine(const QString& message) noexcept
{
    try {
        if (logSink)
            logSink(message);
    } catch (...) {  // There is nowhere left to report it.
    }
}

void setLogSink(std::function<void(const QString&)> sink)
{
    logSink = std::move(sink);
}

}  // namespace kivo
