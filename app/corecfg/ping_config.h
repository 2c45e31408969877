#pragma once

#include "app/base/json.h"
#include "app/corecfg/outbounds.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivo {

/// A server to measure; none for an entry that only keeps its place.
struct PingEntry {
    std::optional<ServerEntry> server;
    ServerTemplate serverTemplate;
};

struct PingConfig {
    Json document;
    QList<std::optional<int>> ports;  ///< One per entry; none for an entry that got no outbound.
};

/// The document of a core that measures many servers at once: a request into an entry's port leaves through that
/// entry's server only. `ports` has one port per entry; `sendThrough` is the local address outside a running tunnel.
PingConfig buildPingConfig(const QList<PingEntry>& entries, const QList<int>& ports, const AddressMap& addressMap,
                           const std::optional<QString>& sendThrough, bool verbose);

}  // namespace kivo
