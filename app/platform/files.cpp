/*
 * Reads, writes and deletes whole files through QFile, and turns failures into a FileError that
 * names the native path, except in deleteQuietly.
 */
#include "app/platform/files.h"

#include "app/base/codecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivo {

FileError fileError(const QString& path, const QString& reason)
{
    return FileError(QDir::toNativeSeparators(path) + ": " + reason);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // An empty result may be an empty file or a failure, so the file's own state decides.
    if (!file.isOpen() || file.error() != QFile::NoError)
        throw fileError(path, file.errorString());
    return bytes;
}

QString readTextFile(const QString& path)
{
    if (auto text = decodeUtf8(readFile(path)))
        return std::move(*text);
    throw fileError(path, "not UTF-8");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    makeFolder(QFileInfo(path).path());
    QFile file(path);
    // QFile buffers writes, so a full disk may show only at the flush; the destructor's close
    // could not report it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw fileError(path, file.errorString());
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw fileError(path, "cannot create the folder");
}

void deleteFile(const QString& path)
{
    if (QFile file(path); file.exists() && !file.remove())
        throw fileError(path, file.errorString());
}

void deleteQuietly(const QString& path)
{
    QFile::remove(path);
}

QString baseName(const QString& path)
{
    // A missing slash gives -1, so a bare name starts at 0; in "C:\a/b" the later slash, at 4,
    // wins and leaves "b".
    return path.sliced(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

}  // namespace kivo
