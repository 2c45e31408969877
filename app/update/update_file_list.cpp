#include "app/update/update_file_list.h"

#include <QRegularExpression>
#include <QSet>

namespace kivo {
namespace {

bool staysInside(const QString& path)
{
    return std::ranges::none_of(path.split(u'/'),
                                [](const QString& part) { return part.isEmpty() || part == u"." || part == u".."; });
}

/// How Windows tells files apart: without regard to letter case, and with the dots and blanks that end a part of a path
/// dropped, so that "a/b.txt", "A/B.TXT" and "a./b.txt. " are one file.
QString fileKey(const QString& path)
{
    static const QRegularExpression kPartEnd(R"([. ]+(?=/|\z))");
    return path.toLower().remove(kPartEnd);
}

}  // namespace

std::optional<QList<UpdateFileEntry>> parseUpdateFileList(const QByteArray& list, const QString& version)
{
    static const QRegularExpression kEntry(R"(\A([0-9a-f]{64}) ([0-9]{1,10}) ([A-Za-z0-9._+ ()@/-]+)\z)");

    const QString text = QString::fromLatin1(list);
    const QString header = "kivovpn-update 1\nversion " + version + '\n';
    if (!text.startsWith(header))
        return std::nullopt;

    QList<UpdateFileEntry> entries;
    QSet<QString> files;  // A file named twice would be replaced twice, the second time over the first one's new bytes.
    for (const QString& line : text.sliced(header.size()).split(u'\n', Qt::SkipEmptyParts)) {
        const auto match = kEntry.match(line);
        if (!match.hasMatch() || !staysInside(match.captured(3)))
            return std::nullopt;
        const QString file = fileKey(match.captured(3));
        if (files.contains(file))
            return std::nullopt;
        files.insert(file);
        entries.append({match.captured(1), match.captured(2).toLongLong(), match.captured(3)});
    }
    return entries.isEmpty() ? std::nullopt : std::optional(entries);
}

}  // namespace kivo
