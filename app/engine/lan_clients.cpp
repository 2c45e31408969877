/*
 * Remembers who has recently used the shared port and extracts such peers from netstat output.
 * Recording drops expired devices before it refreshes or appends; reading filters a copy, so an
 * expired entry may stay stored but is not returned.
 */
#include "app/engine/lan_clients.h"

#include "app/base/ip_address.h"

#include <QRegularExpression>

#include <algorithm>

namespace kivo {
namespace {

constexpr Duration kMemory = 300s;

}  // namespace

void LanClientTable::record(const QStringList& addresses)
{
    // A device that comes back after it has expired is thus a new one, with a new `firstSeen`, at
    // the end of the list.
    devices_ = list();
    QHash<QString, qsizetype> places;
    for (qsizetype index = 0; index < devices_.size(); ++index)
        places.insert(devices_[index].ip, index);
    for (const QString& address : addresses) {
        if (const auto known = places.constFind(address); known != places.cend()) {
            devices_[*known].lastSeen = now();
        } else {
            // The size before the append is the index of the new entry. With it stored, a repeated
            // address in the same call refreshes that entry instead of adding another.
            places.insert(address, devices_.size());
            devices_.append({address, now(), now()});
        }
    }
}

QList<LanDevice> LanClientTable::list() const
{
    QList<LanDevice> recent = devices_;
    recent.removeIf([](const LanDevice& device) { return now() - device.lastSeen > kMemory; });
    return recent;
}

void LanClientTable::forget(const QStringList& addresses)
{
    if (devices_.isEmpty())
        return;  // Nothing to look up among thousands of addresses.
    const QSet<QString> forgotten(addresses.cbegin(), addresses.cend());
    devices_.removeIf([&](const LanDevice& device) { return forgotten.contains(device.ip); });
}

bool isPrivateIPv4(const QString& text)
{
    static constexpr QStringView kRanges[] = {u"10.0.0.0/8", u"172.16.0.0/12", u"192.168.0.0/16"};
    const auto address = IpAddress::parse(text);
    return address &&
           std::ranges::any_of(kRanges, [&](QStringView range) { return IpNetwork::parse(range)->contains(*address); });
}

QStringList parseNetstatPeers(const QString& output, int port)
{
    static const QRegularExpression row(R"(^\s*TCP\s+\S+:(\d+)\s+([\d.]+):\d+\s+ESTABLISHED)",
                                        QRegularExpression::MultilineOption);
    QStringList peers;
    for (const auto& match : row.globalMatch(output)) {
        if (match.captured(1).toInt() == port && isPrivateIPv4(match.captured(2)))
            peers.append(match.captured(2));
    }
    // A device has one row for each of its connections.
    peers.removeDuplicates();
    return peers;
}

}  // namespace kivo
