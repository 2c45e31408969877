#pragma once

#include "app/corecfg/outbounds.h"
#include "app/platform/network.h"

#include <QStringList>

namespace kivo {

/// The addresses of the servers' hosts, which a TUN core must be told because it takes over name lookups. Each host is
/// looked up afresh; when that fails, as it does behind the kill switch, its last known address serves.
class ServerAddresses {
public:
    explicit ServerAddresses(Network& network) : network_(network) {}

    /// Fails with VpnError.
    Task<QString> resolveServerAddress(QString host);
    /// All hosts at once. Addresses, and names that cannot be resolved, are left out.
    Task<AddressMap> resolveTemplateAddresses(QStringList hosts);

    const AddressMap& addressCache() const { return addressCache_; }

private:
    Task<> resolveInto(AddressMap& found, QString host);

    Network& network_;
    AddressMap addressCache_;
};

}  // namespace kivo
