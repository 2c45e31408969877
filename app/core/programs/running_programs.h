#pragma once

#include "app/platform/platform.h"

namespace kivo {

/// File names, each once and sorted without regard to case.
struct RunningPrograms {
    QStringList user;
    QStringList system;  ///< Parts of Windows and background services.
};

/// The programs of this desktop that a rule could be made for. What cannot be found out is left out.
Task<RunningPrograms> listRunningPrograms(Platform platform);

/// The first column of what `tasklist /fo csv` prints.
QStringList parseTaskList(const QString& output);

}  // namespace kivo
