#pragma once

// The two conditions of a routing rule that hold lists of sites and of addresses. An empty list matches everything.

#include "app/base/ip_address.h"
#include "app/base/json.h"
#include "app/corecfg/geo_reader.h"
#include "app/corecfg/rule_values.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivo {

struct EntryMatch {
    RuleMatch match = RuleMatch::no;
    std::optional<QString> entry;  ///< The entry that matched, as it is written.
};

/// `domain` is in lower-case ASCII, or empty when the connection has none.
EntryMatch matchDomainList(const Json& value, const QString& domain, GeoDataReader& geoData);

EntryMatch matchIpList(const Json& value, const QList<IpAddress>& addresses, GeoDataReader& geoData);

}  // namespace kivo
