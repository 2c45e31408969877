/*
 * Passes messages to one replaceable sink and keeps them short. `shownValues` limits lists for
 * both `logEach` and `listForLog`, and `logLine` bounds the message as a whole.
 */
#include "app/base/log.h"

namespace kivo {
namespace {

constexpr qsizetype kLongestMessage = 4000;
constexpr qsizetype kLongestValue = 300;
constexpr qsizetype kValuesShown = 10;

std::function<void(const QString&)> logSink;

QString cut(const QString& text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    // Steps back one unit where the cut would split a surrogate pair. A plain text of 5000 cut at
    // 4000 ends in "… (1000 more characters)", which comes on top of the limit.
    longest -= text[longest - 1].isHighSurrogate() ? 1 : 0;
    return text.first(longest) + QString("… (%1 more characters)").arg(text.size() - longest);
}

/// The first values, each cut, then how many more there are.
QStringList shownValues(const QStringList& values)
{
    QStringList shown;
    for (const QString& value : values.first(std::min(values.size(), kValuesShown)))
        shown.append(cut(value, kLongestValue));
    if (values.size() > kValuesShown)
        shown.append(QString("and %1 more").arg(values.size() - kValuesShown));
    return shown;
}

}  // namespace

void logLine(const QString& message) noexcept
{
    // An exception that left a noexcept function would end the process, so a failing sink just
    // loses its message.
    try {
        if (logSink)
            logSink(cut(message, kLongestMessage));
    } catch (...) {  // There is nowhere left to report it.
    }
}

void logEach(const QString& prefix, const QStringList& values) noexcept
{
    try {
        for (const QString& value : shownValues(values))
            logLine(prefix + value);
    } catch (...) {  // NOLINT(bugprone-empty-catch): as in logLine.
    }
}

QString listForLog(const QStringList& values, const QString& separator)
{
    return shownValues(values).join(separator);
}

void setLogSink(std::function<void(const QString&)> sink)
{
    logSink = std::move(sink);
}

}  // namespace kivo
