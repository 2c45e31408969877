#pragma once

#include "app/base/json.h"
#include "app/model/account.h"

#include <QHash>

namespace kivo {

using DeviceList = QList<DeviceRecord>;

/// What the cabinet has seen of a device's VPN program.
struct AppDeviceInfo {
    QString userAgent;
    std::optional<QString> country;
    std::optional<Time> createdAt;
    std::optional<QString> osVersion;
    bool viaVpn = false;
};

/// By hwid.
using AppDevices = QHash<QString, AppDeviceInfo>;

/// Reads the answer of "app/devices".
AppDevices readAppDevices(const Json& answer);
/// Reads the answer of "subscription/devices", and adds what is known of each device's program.
DeviceList readDevices(const Json& answer, const AppDevices& programs);

}  // namespace kivo
