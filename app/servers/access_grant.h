#pragma once

// Access by invitation. The stored link is then a grant, for which the cabinet seals the server list so that only this
// device's key opens it.

#include "app/base/url.h"
#include "app/core/settings.h"

namespace kivo {

/// What a grant begins with where it stands in for a link.
inline constexpr QStringView kGrantPrefix = u"kivo-grant:";

Url cabinetApiRoot();

/// This device's X25519 private key in Base64. The first call makes it and starts saving the settings.
QString ensureDeviceKey(Settings& settings);

/// The text within a sealed box; none when the box is damaged or was sealed for another device.
std::optional<QString> openSealedAnswer(const QString& sealed, const QString& deviceKey);

}  // namespace kivo
