#pragma once

#include "app/platform/platform.h"

namespace kivo {

enum class LanKind { wifi, ethernet, hotspot };

struct LanAddress {
    QString address;
    LanKind kind;

    bool operator==(const LanAddress&) const = default;
};

/// Where other devices can reach this computer.
struct LanAddresses {
    QList<LanAddress> addresses;
    bool publicNetwork = false;  ///< Windows keeps the port closed on one of them.
};

/// From the index of an adapter to the category of its network, such as "Public".
using NetworkProfiles = QMap<int, QString>;

/// None when PowerShell cannot tell.
Task<std::optional<NetworkProfiles>> readNetworkProfiles(Platform platform);

/// The private addresses of the real adapters that are on a network, as far as that is known.
LanAddresses chooseLanAddresses(const QList<NetworkInterface>& adapters,
                                const std::optional<NetworkProfiles>& profiles);

}  // namespace kivo
