#pragma once

#include "app/base/error.h"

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

/// The two steps that make a write survive a crash or a power cut. Both throw FileError; any thread may call them.
class Disk {
public:
    virtual ~Disk() = default;

    /// Returns once the bytes are on the disk itself.
    virtual void writeDurably(const QString& path, const QByteArray& bytes) = 0;
    /// Puts `source` in the place of `target` in one step.
    virtual void replace(const QString& source, const QString& target) = 0;
};

}  // namespace kivo
