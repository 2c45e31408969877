#pragma once

// Access by invitation. The stored link is then a grant, for which the cabinet seals the server list so that only this
// device's key opens it.

#include "app/base/url.h"
#include "app/core/settings.h"
#include "app/model/subscription_result.h"

namespace kivo {

/// What a grant begins with where it stands in for a link.
inline constexpr QStringView kGrantPrefix = u"kivo-grant:";

Url cabinetApiRoot();

/// This device's X25519 private key in Base64. The first call makes it and starts saving the settings.
QString ensureDeviceKey(Settings& settings);

/// What the cabinet answers to a grant.
struct GrantAnswer {
    int status = 0;
    QString body;
};

struct GrantedList {
    SubscriptionResult result;  ///< Without templates yet.
    std::optional<QString> jsonText;
};

/// Opens the sealed list. Throws AccessRevokedError and UnknownGrantError for the cabinet's two refusals, and whatever
/// `readSubscriptionAnswer` throws; SubscriptionError also for a box that is damaged or meant for another device.
GrantedList readGrantAnswer(const GrantAnswer& answer, const QString& deviceKey);

}  // namespace kivo
