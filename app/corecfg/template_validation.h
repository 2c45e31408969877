#pragma once

// Taking a panel's configuration in as a server template. The functions throw `ConfigTypeError` when its outbounds or
// balancers are not lists.

#include "app/base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kivo {

/// The name that the panel gave the configuration.
QString configName(const Json& config);

/// The configuration screened, with its rules and DNS lists checked. A rule that is left out adds a warning.
Json validateTemplate(const Json& config, QStringList& warnings);

/// The outbound of a single-server configuration that leads to its server, or null.
const Json* findServerOutbound(const Json& config);

/// Gives the server outbound of a validated template the tag "proxy", wherever it is named. False, with nothing
/// changed, when that tag is taken or a selector depends on the old one.
bool renameTemplateProxyTag(Json& validated);

/// The address keys of the servers that a configuration chooses among; hops are not among them.
struct TemplateServerKeys {
    QStringList members;
    std::optional<QString> fallback;
};
TemplateServerKeys templateServerKeys(const Json& config);

}  // namespace kivo
