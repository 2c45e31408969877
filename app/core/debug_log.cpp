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

DebugLog::DebugLog(const QString& folder) : file_(folder + "/debug.log")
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
    if (ensureOpen() && file_.seek(file_.size()) && file_.write(line) == line.size())
        trimIfLong();
    else
        file_.close();
}

bool DebugLog::ensureOpen()
{
    if (sinceExistenceCheck_.elapsed() >= 5s) {
        sinceExistenceCheck_ = {};
        if (!QFile::exists(file_.fileName()))
            file_.close();
    }
    return file_.isOpen() || file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void DebugLog::trimIfLong()
{
    const qint64 size = file_.size();
    if (size <= kLongest || !file_.seek(size - kKeptByTrim))
        return;
    const QByteArray tail = file_.read(kKeptByTrim);
    const auto lineEnd = tail.indexOf('\n');
    const QByteArray kept = lineEnd < 0 ? QByteArray() : tail.sliced(lineEnd + 1);
    if (file_.seek(0) && file_.write(kept) == kept.size())
        file_.resize(kept.size());
}

void installErrorHooks()
{
    qInstallMessageHandler(logQtMessage);
    std::set_terminate(logAndAbort);
}

}  // namespace kivo
