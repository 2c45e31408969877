#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kivo {

/// One file of a version. The service knows it by its place in the list.
struct UpdateFileEntry {
    QString sha256;
    qint64 size = 0;
    QString path;  ///< Inside the program folder, with forward slashes.
};

/// None when any line breaks the format or the list is of another version. Only the service checks its signature.
std::optional<QList<UpdateFileEntry>> parseUpdateFileList(const QByteArray& list, const QString& version);

}  // namespace kivo
