#pragma once

#include "app/platform/network.h"

namespace kivo {

/// The computer's public address without the VPN, which a new tunnel's exit must differ from.
class DirectAddress {
public:
    explicit DirectAddress(Network& network) : network_(network) {}

    /// Takes at most 1.5 s; without an answer it gives the `recent` one.
    Task<std::optional<IpAddress>> detectDirectAddress();
    /// What was detected within the last 30 minutes.
    std::optional<IpAddress> recent() const;

private:
    Network& network_;
    std::optional<IpAddress> address_;
    Time detectedAt_;
};

}  // namespace kivo
