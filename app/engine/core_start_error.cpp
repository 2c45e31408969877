/*
 * Turns the raw text of a failed core start into a `CoreStartError` that pairs a message for the
 * user with the untouched text. `toStartError` first looks for two known causes, an adapter
 * failure and a start timeout, and otherwise quotes the reason that `startFailureReason` extracts
 * from the output.
 */
#include "app/engine/core_start_error.h"

#include "app/core/i18n.h"
#include "app/servers/helper_cores.h"

#include <QRegularExpression>
#include <QStringList>

namespace kivo {
namespace {

constexpr qsizetype kLongestReason = 200;

bool isAdapterFailure(const QString& text)
{
    return text.contains("Failed to setup adapter") || text.contains("Timed out waiting for device query");
}

QStringList outputLines(QString text)
{
    static const QRegularExpression exitNote(R"(\Axray exited with code -?\d+:\s*)");
    static const QRegularExpression separator(R"( \| |\n)");
    QStringList lines;
    for (const QString& line : text.remove(exitNote).split(separator))
        lines.append(line.trimmed());
    lines.removeAll(QString());
    return lines;
}

/// The core's own verdict if it gave one, else its last words.
QString startFailureReason(const QString& text)
{
    static const QRegularExpression verdict(R"(\AFailed to start:)");
    static const QRegularExpression logPrefix(R"(\A(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d(\.\d+)? )?(\[\w+\] )?)");

    QStringList lines = outputLines(text);
    // Nothing is left when the text held just the exit note; the text itself then serves as the
    // reason.
    if (lines.isEmpty())
        return text.trimmed();
    // `outputLines` has trimmed the lines and taken off the exit note, so `\A` also finds the
    // verdict in "xray exited with code 1: Failed to start: ...".
    QStringList verdicts = lines.filter(verdict);
    const QString reason =
        verdicts.isEmpty() ? lines.last().remove(logPrefix) : coreVerdictReason(verdicts.last().remove(verdict));
    return reason.size() > kLongestReason ? reason.first(kLongestReason) + "…" : reason;
}

}  // namespace

CoreStartError toStartError(const QString& text)
{
    if (isAdapterFailure(text)) {
        return {i18n::tr("Windows не смогла создать сетевой адаптер VPN. Подключитесь ещё раз, а если ошибка "
                         "повторится, перезагрузите компьютер."),
                text, true};
    }
    if (text.startsWith("xray did not start in"))
        return {i18n::tr("Ядро не запустилось за 20 секунд"), text};
    return {i18n::trArgs("Не удалось запустить ядро VPN: {reason}", {{"reason", startFailureReason(text)}}), text};
}

}  // namespace kivo
