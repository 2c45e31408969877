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
    devices_ = list();
    for (const QString& address : addresses) {
        if (const auto known = std::ranges::find(devices_, address, &LanDevice::ip); known != devices_.end())
            known->lastSeen = now();
        else
            devices_.append({address, now(), now()});
    }
}

QList<LanDevice> LanClientTable::list() const
{
    QList<LanDevice> recent = devices_;
    recent.removeIf([](const LanDevice& device) { return now() - device.lastSeen > kMemory; });
    return recent;
}

void LanClientTable::forget(const QString& address)
{
    devices_.removeIf([&](const LanDevice& device) { return device.ip == address; });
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
    peers.removeDuplicates();
    return peers;
}

}  // namespace kivo
