#pragma once

#include "app/base/clock.h"

#include <QList>
#include <QStringList>

namespace kivo {

struct LanDevice {
    QString ip;
    Time firstSeen;
    Time lastSeen;
};

/// The devices that have used the shared port within the last five minutes.
class LanClientTable {
public:
    void record(const QStringList& addresses);
    /// In the order in which they first came.
    QList<LanDevice> list() const;
    void forget(const QStringList& addresses);
    void clear() { devices_.clear(); }

private:
    QList<LanDevice> devices_;
};

bool isPrivateIPv4(const QString& text);

/// The private addresses that have a connection to this local port, from the output of `netstat -n`.
QStringList parseNetstatPeers(const QString& output, int port);

}  // namespace kivo
