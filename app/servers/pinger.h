#pragma once

#include "app/base/sequencing.h"
#include "app/model/server_entry.h"
#include "app/platform/platform.h"

#include <QHash>

namespace kivo {

/// Measures one server from the network card outside the tunnel: by a TCP connect, or by an ICMP echo where the server
/// speaks UDP only. Parallel measurements share their name lookups and the search for that card.
class Pinger {
public:
    static constexpr Duration kShortLimit = 2s;
    static constexpr Duration kLongLimit = 6s;

    explicit Pinger(Platform platform) : platform_(platform) {}

    /// Milliseconds, or none for any failure of the network.
    Task<std::optional<int>> measure(ServerEntry server, Duration limit);

    /// Looks for the card now, and keeps the answer for the next measurements.
    Task<std::optional<IpAddress>> refreshOutsideAddress();
    void clearLookupCache() { lookupCache_.clear(); }

private:
    using MaybeAddress = std::optional<IpAddress>;

    struct Lookup {
        Stopwatch age;
        Promise<MaybeAddress> address;
    };

    Task<MaybeAddress> cachedOutsideAddress();
    Task<MaybeAddress> cachedLookup(const QString& host);
    Task<std::optional<int>> connectTime(IpAddress address, quint16 port, MaybeAddress source, Duration limit);

    Platform platform_;
    MaybeAddress outsideAddress_;
    std::optional<Stopwatch> outsideAddressAge_;
    SharedWork<MaybeAddress> outsideAddressRefresh_;
    QHash<QString, Lookup> lookupCache_;
};

}  // namespace kivo
