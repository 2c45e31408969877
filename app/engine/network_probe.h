#pragma once

#include "app/base/sequencing.h"
#include "app/platform/platform.h"

// What the network outside the tunnel is like. Nothing here fails.

namespace kivo {

/// Whether any of three public resolvers takes a connection from the physical network card.
Task<bool> hasNetwork(Platform platform);

/// "<adapter>=<address>" for every IPv4 address of the computer, sorted.
using NetworkSignature = QStringList;

/// None when the adapters cannot be listed within 10 s.
Task<std::optional<NetworkSignature>> networkSignature(Network& network);

/// Whether an address that connections may have used is gone.
bool isSignificantNetworkChange(const NetworkSignature& before, const NetworkSignature& after);

/// Whether the site gives any answer to a HEAD request.
Task<bool> probeSite(Network& network, QString url, Duration timeout);

enum class NetworkKind {
    open,
    whitelist,  ///< Only domestic sites answer.
    offline,
};

class NetworkProbe {
public:
    explicit NetworkProbe(Network& network) : network_(network) {}

    /// Callers that overlap share one classification.
    Task<NetworkKind> networkKind();

private:
    Network& network_;
    SharedWork<NetworkKind> classification_;
};

}  // namespace kivo
