#pragma once

#include "app/base/clock.h"

#include <QMap>
#include <QString>

// Windows is slow to remove a TUN adapter and fails to create one whose name is still taken, so two names take turns.

namespace kivo {

/// When each adapter name was last in use or failed. Kept in a file, as the adapter outlives the app.
class AdapterMarks {
public:
    explicit AdapterMarks(const QString& dataFolder) : file_(dataFolder + "/tun-adapters.txt") {}

    /// Whatever cannot be read counts as no mark.
    QMap<QString, Time> read() const;
    /// A failure is only logged.
    void mark(const QString& name) const;

private:
    QString file_;
};

/// The first name that has rested for three minutes, or else the one that has rested longer.
QString chooseAdapterName(const AdapterMarks& marks);

}  // namespace kivo
