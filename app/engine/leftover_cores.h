#pragma once

#include "app/platform/platform.h"

// Cores outlive an app that crashes. Each has a file with its process id, by which the next start finds it.

namespace kivo {

QString connectionPidFile(const QString& dataFolder);
QString helperPidFile(const QString& dataFolder, qint64 pid);
/// A document with credentials that the app does not write, but removes wherever it finds one.
QString leftoverConfigFile(const QString& dataFolder);

/// Kills the cores that these files name, except those in `ownPids`, and deletes the files. Failures are only logged.
Task<> cleanupLeftovers(Platform platform, QString dataFolder, QList<qint64> ownPids);

}  // namespace kivo
