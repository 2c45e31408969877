#pragma once

#include "app/platform/system.h"

namespace kivo {

/// Where the app's files are. None of the folders is created here.
struct Folders {
    explicit Folders(const System& system);

    QString data;     ///< This user's settings, log and what else the app writes.
    QString program;  ///< The installation, which only administrators can write.
    QString temp;

    QString icons() const { return data + "/icons"; }
    QString core() const { return program + "/core"; }
    QString assets() const { return program + "/data/assets"; }
};

}  // namespace kivo
