/*
 * Picks the TUN adapter name that is least likely to be still taken, going by time stamps kept in
 * a file. `mark` stamps a name with the present time, and `chooseAdapterName` reads the stamps
 * back and takes the oldest.
 */
#include "app/engine/adapter_names.h"

#include "app/base/log.h"
#include "app/platform/files.h"

#include <QStringList>

#include <algorithm>

namespace kivo {
namespace {

const QStringList kAdapterNames = {"KivoVPN", "KivoVPN 2"};
constexpr Duration kRest = 180s;

}  // namespace

QMap<QString, Time> AdapterMarks::read() const
{
    QMap<QString, Time> marks;
    try {
        for (const QString& line : readTextFile(file_).split(u'\n')) {
            const QStringList parts = line.split(u'\t');
            const QDateTime time = QDateTime::fromString(parts.last(), Qt::ISODateWithMs);
            // A line is a name, a tab and an ISO time; any other line is skipped.
            if (parts.size() == 2 && kAdapterNames.contains(parts.first()) && time.isValid())
                marks.insert(parts.first(), timeFromEpoch(time.toMSecsSinceEpoch()));
        }
    } catch (const FileError&) {
        return {};
    }
    return marks;
}

void AdapterMarks::mark(const QString& name) const
{
    // Read first, since the file is written anew and would otherwise lose the other name's mark.
    QMap<QString, Time> marks = read();
    marks.insert(name, now());
    QStringList lines;
    for (const auto& [marked, time] : marks.asKeyValueRange())
        lines.append(marked + u'\t' + localDateTime(time).toString(Qt::ISODateWithMs));
    try {
        writeFile(file_, lines.join(u'\n').toUtf8());
    } catch (const FileError& error) {
        logLine("vpn: cannot save the adapter state: " + error.text());
    }
}

QString chooseAdapterName(const AdapterMarks& marks)
{
    const QMap<QString, Time> marked = marks.read();
    // An unmarked name counts as just rested. Marks 20 s and 100 s old give the second name; marks
    // 200 s and 400 s old both count as 180 s, which gives the first.
    const Time rested = now() - kRest;
    // All names that have rested rank alike, and the first of equals wins.
    return std::ranges::min(kAdapterNames, {},
                            [&](const QString& name) { return std::max(marked.value(name, rested), rested); });
}

}  // namespace kivo
