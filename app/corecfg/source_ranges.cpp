#include "app/corecfg/source_ranges.h"

#include "app/base/ip_address.h"

#include <QtEndian>

namespace kivo {
namespace {

constexpr const char* kPrivateRanges[] = {
    "10.0.0.0/8", "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12", "192.168.0.0/16", "fc00::/7", "fe80::/10",
};

IpNetwork network(const char* text)
{
    return IpNetwork::parse(QString(text)).value();
}

QString uncompressed(const IpAddress& address)
{
    if (address.isV4())
        return address.toString();
    QStringList groups;
    for (qsizetype at = 0; at < address.bytes().size(); at += 2)
        groups.append(QString::number(qFromBigEndian<quint16>(address.bytes().data() + at), 16));
    return groups.join(':');
}

IpNetwork upperHalf(const IpNetwork& block)
{
    QByteArray bytes = block.address.bytes().toByteArray();
    bytes[block.prefixLength / 8] |= static_cast<char>(0x80 >> block.prefixLength % 8);
    return {IpAddress::fromBytes(bytes).value(), block.prefixLength + 1};
}

QStringList nonPrivatePartsOf(const IpNetwork& block)
{
    for (const char* text : kPrivateRanges) {
        const IpNetwork range = network(text);
        if (!block.contains(range.address))
            continue;
        if (block.prefixLength == range.prefixLength)
            return {};
        return nonPrivatePartsOf({block.address, block.prefixLength + 1}) + nonPrivatePartsOf(upperHalf(block));
    }
    return {uncompressed(block.address) + '/' + QString::number(block.prefixLength)};
}

}  // namespace

const QStringList& nonPrivateSourceRanges()
{
    static const QStringList kRanges = nonPrivatePartsOf(network("::/0")) + nonPrivatePartsOf(network("0.0.0.0/0"));
    return kRanges;
}

}  // namespace kivo
