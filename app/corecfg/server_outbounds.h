#pragma once

#include "app/base/json.h"
#include "app/corecfg/outbounds.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QString>

#include <vector>

namespace kivo {

/// The outbounds that reach one server in a document that holds several: the server's own under `tag`, then its hops
/// under "<tag>-<hop's tag>". None when its template has no proxy outbound, or when it has none and the core cannot
/// take its link. Throws `ConfigTypeError`.
std::vector<Json> buildServerOutbounds(const ServerEntry& server, const ServerTemplate& serverTemplate,
                                       const QString& tag, const AddressMap& addressMap);

}  // namespace kivo
