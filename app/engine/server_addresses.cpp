#include "app/engine/server_addresses.h"

#include "app/base/log.h"
#include "app/core/i18n.h"
#include "app/model/errors.h"
#include "app/net/name_resolution.h"

namespace kivo {

Task<QString> ServerAddresses::resolveServerAddress(QString host)
{
    if (IpAddress::parse(host))
        co_return host;

    const Stopwatch stopwatch;
    const auto address = co_await resolveHost(network_, host);
    logLine(QString("vpn: server address %1 in %2 ms")
                .arg(address ? "found" : "not found")
                .arg(stopwatch.elapsed().count()));
    if (address)
        addressCache_.insert(host, address->toString());
    if (!addressCache_.contains(host))
        throw VpnError(i18n::trArgs("Не удалось узнать адрес сервера {host}", {{"host", host}}));
    co_return addressCache_.value(host);
}

Task<AddressMap> ServerAddresses::resolveTemplateAddresses(QStringList hosts)
{
    hosts.removeDuplicates();
    AddressMap found;
    std::vector<Task<>> lookups;
    for (const QString& host : hosts) {
        if (!IpAddress::parse(host))
            lookups.push_back(resolveInto(found, host));
    }
    co_await whenAll(std::move(lookups));
    co_return found;
}

Task<> ServerAddresses::resolveInto(AddressMap& found, QString host)
{
    if (const auto address = co_await orNone(resolveServerAddress(host)))
        found.insert(host, *address);
    else
        logLine("vpn: template server address not found: " + host);
}

}  // namespace kivo
