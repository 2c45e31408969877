#pragma once

// What the devices page says about a device, and in which order it lists them.

#include "app/model/account.h"
#include "app/ui/kit/icons.h"

#include <QList>

#include <vector>

namespace kivo::ui {

enum class DeviceKind { phone, computer, tv, other };

DeviceKind deviceKind(const DeviceRecord& device);
/// The kind of each device of a list, in its order.
std::vector<DeviceKind> deviceKinds(const QList<DeviceRecord>& devices);
Icon deviceIcon(const DeviceRecord& device);
QString deviceDisplayName(const DeviceRecord& device);
/// "Android 14", "Windows 11 (22631)"; empty when nothing is known.
QString osText(const DeviceRecord& device);

/// "сегодня в 09:05", "вчера в 23:50", "05.03 в 09:05".
QString lastSeenText(Time time, Time now);
/// "5 мин", "3 дн", "1 г"; empty below a minute.
QString shortAge(Time time, Time now);

/// This computer first, then by the time that they were last seen, the latest first.
QList<DeviceRecord> sortDevices(QList<DeviceRecord> devices, const std::optional<QString>& thisHwid);
/// Another device, not seen for more than 30 days.
bool isStaleDevice(const DeviceRecord& device, const std::optional<QString>& thisHwid, Time now);

}  // namespace kivo::ui
