#pragma once

#include "app/base/error.h"

#include <memory>
#include <optional>

namespace kivo {

class FileError : public Error {
public:
    using Error::Error;
};

FileError fileError(const QString& path, const QString& reason);

// All of these block and throw FileError. Those that write create missing folders.

QByteArray readFile(const QString& path);
/// Fails unless the file is UTF-8.
QString readTextFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
void makeFolder(const QString& path);
/// A file that is not there is no error.
void deleteFile(const QString& path);

/// Ignores every failure.
void deleteQuietly(const QString& path);

/// The part of a path after its last slash of either kind.
QString baseName(const QString& path);

/// A file held open that other programs may still read, write, move and delete, as a log must allow. Nothing throws:
/// a failed call gives none or false.
class SharedFile {
public:
    virtual ~SharedFile() = default;

    virtual std::optional<qint64> size() = 0;
    virtual std::optional<QByteArray> read(qint64 position, qint64 length) = 0;
    virtual bool write(qint64 position, const QByteArray& bytes) = 0;
    virtual bool resize(qint64 length) = 0;
};

/// What the app needs of files beyond Qt's. `writeDurably` and `replace` are the two steps that make a write survive
/// a crash or a power cut; both throw FileError, and any thread may call them.
class Disk {
public:
    virtual ~Disk() = default;

    /// Returns once the bytes are on the disk itself.
    virtual void writeDurably(const QString& path, const QByteArray& bytes) = 0;
    /// Puts `source` in the place of `target` in one step.
    virtual void replace(const QString& source, const QString& target) = 0;
    /// Opens the file for reading and writing, and creates it when it is missing. None when that fails.
    virtual std::unique_ptr<SharedFile> openShared(const QString& path) = 0;
};

}  // namespace kivo
