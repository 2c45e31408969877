#pragma once

#include "app/base/json.h"
#include "app/corecfg/geo_catalog.h"
#include "app/corecfg/outbounds.h"
#include "app/corecfg/split_routing.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivo {

/// Everything but the server that shapes a document. An inbound is written only when its port is given.
struct CoreConfigOptions {
    bool tun = false;
    QString adapterName = "KivoVPN";
    std::optional<int> httpPort;
    bool httpAccounts = false;  ///< The HTTP inbound asks for this process's credentials.
    std::optional<int> statsPort;
    std::optional<int> probePort;  ///< For the app's own requests, which always go through the server.
    std::optional<int> lanPort;
    QStringList blockedLanAddresses;
    SplitRouting split;
    RuleList serviceRules;  ///< The subscription's rules; a template brings its own instead.
    ServerTemplate serverTemplate;
    std::optional<QString> serverAddress;  ///< In place of the link's host.
    AddressMap addressMap;                 ///< For the hosts of templates and of the extra servers.
    std::optional<GeoCatalog> geoCatalog;  ///< Without it, geo tokens are written unchecked.
    bool verbose = false;
};

/// Why each rule is in a document, for the route check.
struct RuleOriginTracker {
    QStringList origins;                     ///< One marker per rule, such as "private", "user:2" or "service".
    QHash<QString, ServerEntry> appServers;  ///< The server behind each outbound "app-<n>".
};

/// The document that makes the core carry traffic through `server`. A server or geo list that is missing never fails
/// the build; a template with a section of the wrong type throws `ConfigTypeError`.
Json buildCoreConfig(const ServerEntry& server, const CoreConfigOptions& options, RuleOriginTracker* tracker = nullptr);

}  // namespace kivo
