#include "app/core/debug_log.h"

#include "app/base/error.h"
#include "app/base/log.h"

#include <QCoreApplication>
#include <QDir>

namespace kivo {
namespace {

constexpr qint64 kLongest = 512 * 1024;
constexpr qint64 kKeptByTrim = 256 * 1024;

void logQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    auto* application = QCoreApplication::instance();
    if (type == QtDebugMsg || type == QtInfoMsg || !application)
        return;
    // A direct call on the UI thread, which alone may log; a queued one from any other.
    QMetaObject::invokeMethod(application, [text] { logLine("qt error: " + text); });
}

[[noreturn]] void logAndAbort()
{
    if (const auto error = std::current_exception())
        logLine("uncaught error: " + errorText(error));
    std::abort();
}

}  // namespace

DebugLog::DebugLog(Disk& disk, const QString& folder) : disk_(disk), path_(folder + "/debug.log")
{
    if (!QDir().mkpath(folder))
        return;
    if (ensureOpen())
        trimIfLong();
    setLogSink([this](const QString& message) { append(message); });
}

DebugLog::~DebugLog()
{
    setLogSink({});
}

void DebugLog::append(const QString& message)
{
    const QByteArray line = (localDateTime(now()).toString(u"yyyy-MM-dd HH:mm:ss.zzz ") + message + u'\n').toUtf8();
    SharedFile* file = ensureOpen();
    const auto end = file ? file->size() : std::nullopt;
    if (end && file->write(*end, line))
        trimIfLong();
    else
        file_.reset();
}

SharedFile* DebugLog::ensureOpen()
{
    // A file that another program deletes may keep its name until our handle closes (on Windows at times, under Wine
    // always), so the check for it lets go of the file and opens the path again.
    if (sinceExistenceCheck_.elapsed() >= 5s) {
        sinceExistenceCheck_ = {};
        file_.reset();
    }
    if (!file_)
        file_ = disk_.openShared(path_);
    return file_.get();
}

void DebugLog::trimIfLong()
{
    const auto size = file_->size();
    if (!size || *size <= kLongest)
        return;
    const auto tail = file_->read(*size - kKeptByTrim, kKeptByTrim);
    if (!tail)
        return;
    const auto lineEnd = tail->indexOf('\n');
    const QByteArray kept = lineEnd < 0 ? QByteArray() : tail->sliced(lineEnd + 1);
    if (file_->write(0, kept))
        file_->resize(kept.size());
}

void installErrorHooks()
{
    qInstallMessageHandler(logQtMessage);
    std::set_terminate(logAndAbort);
}

}  // namespace kivo
