/*
 * Parses, classifies, prints and matches IP addresses and networks. Text of either family becomes
 * 4 or 16 bytes in network order, and fromBytes builds the address from them. IpNetwork::parse
 * turns an IPv4 address mapped into IPv6 back into plain IPv4, and contains compares only
 * addresses of the same length.
 */
#include "app/base/ip_address.h"

#include "app/base/codecs.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace kivo {
namespace {

/// A number from 0 to `max` without a sign. A leading zero is refused: other parsers read it as octal.
std::optional<int> parseSmallNumber(QStringView text, int max)
{
    const auto value = parseInteger(text);
    // parseInteger refuses empty text, so text[0] exists. The test for a minus sign also catches
    // "-0", which the value alone would hide.
    if (!value || *value > max || text[0] == u'-' || (text.size() > 1 && text[0] == u'0'))
        return std::nullopt;
    return int(*value);
}

std::optional<QByteArray> parseV4(QStringView text)
{
    QByteArray bytes;
    for (const QStringView part : text.split(u'.')) {
        const auto value = parseSmallNumber(part, 255);
        if (!value)
            return std::nullopt;
        bytes.append(char(*value));
    }
    return bytes.size() == 4 ? std::optional(bytes) : std::nullopt;
}

/// The groups on one side of "::". The very last group of an address may be an IPv4 address.
std::optional<QByteArray> parseGroups(QStringView text, bool endsAddress)
{
    QByteArray bytes;
    // Splitting an empty text would give one empty group, which is refused below, yet "::1" has an
    // empty head.
    const auto groups = text.isEmpty() ? QList<QStringView>() : text.split(u':');
    for (const QStringView& group : groups) {
        std::optional<QByteArray> value;
        // Compares positions, not contents, so an earlier group equal to the last does not pass
        // for it.
        if (endsAddress && &group == &groups.last() && group.contains(u'.'))
            value = parseV4(group);
        else if (!group.isEmpty() && group.size() <= 4)
            value = decodeHex(group.toString().rightJustified(4, u'0'));
        if (!value)
            return std::nullopt;
        bytes += *value;
    }
    return bytes;
}

std::optional<QByteArray> parseV6(QStringView text)
{
    const qsizetype gap = text.indexOf(u"::");
    if (gap < 0) {
        const auto bytes = parseGroups(text, true);
        return bytes && bytes->size() == 16 ? bytes : std::nullopt;
    }
    const auto head = parseGroups(text.first(gap), false);
    const auto tail = parseGroups(text.sliced(gap + 2), true);
    // "::" must stand for at least one group, so 14 bytes are the most that may be written out. A
    // second "::" leaves an empty group in the tail and has failed already.
    if (!head || !tail || head->size() + tail->size() > 14)
        return std::nullopt;
    // For "1::2" the head is padded from 2 to 14 bytes, and the tail fills the last 2.
    return head->leftJustified(16 - tail->size(), '\0') + *tail;
}

}  // namespace

std::optional<IpAddress> IpAddress::parse(QStringView text)
{
    const auto bytes = text.contains(u':') ? parseV6(text) : parseV4(text);
    return bytes ? fromBytes(*bytes) : std::nullopt;
}

std::optional<IpAddress> IpAddress::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != 4 && bytes.size() != 16)
        return std::nullopt;
    IpAddress address;
    address.size_ = int(bytes.size());
    std::ranges::copy(bytes, address.bytes_.begin());
    return address;
}

bool IpAddress::isLoopback() const
{
    return isV4() ? bytes_[0] == 127 : bytes_[15] == 1 && std::ranges::count(bytes_, 0) == 15;
}

bool IpAddress::isAllZeros() const
{
    // Counts all 16 bytes for IPv4 too, so the 12 it does not use have to be zero.
    return std::ranges::count(bytes_, 0) == 16;
}

IpAddress IpAddress::unmapped() const
{
    static const QByteArray kMappedPrefix = QByteArray(10, '\0') + "\xff\xff";
    // Only a 16-byte address can match the 12-byte prefix and leave 4 bytes, so fromBytes cannot
    // give none here.
    return bytes().startsWith(kMappedPrefix) ? *fromBytes(bytes().last(4)) : *this;
}

QString IpAddress::toString() const
{
    if (isV4())
        return QString("%1.%2.%3.%4").arg(bytes_[0]).arg(bytes_[1]).arg(bytes_[2]).arg(bytes_[3]);

    QStringList groups;
    int gapStart = 0;
    int gapLength = 0;
    for (int i = 0, zeros = 0; i < 8; ++i) {
        const int group = bytes_[2 * i] << 8 | bytes_[2 * i + 1];
        groups.append(QString::number(group, 16));
        zeros = group == 0 ? zeros + 1 : 0;
        // A strict comparison keeps the first of two equally long runs: 2001:db8:0:0:1:0:0:1 is
        // written 2001:db8::1:0:0:1.
        if (zeros > gapLength) {
            gapLength = zeros;
            gapStart = i + 1 - zeros;
        }
    }
    // A single zero group is written as "0", not shortened.
    if (gapLength < 2)
        return groups.join(u':');
    return groups.first(gapStart).join(u':') + "::" + groups.sliced(gapStart + gapLength).join(u':');
}

std::optional<IpNetwork> IpNetwork::parse(QStringView text)
{
    const qsizetype slash = text.indexOf(u'/');
    const auto written = IpAddress::parse(slash < 0 ? text : text.first(slash));
    if (!written)
        return std::nullopt;
    // Done before the bits are counted, so a mapped address takes a prefix length of at most 32.
    const IpAddress address = written->unmapped();
    const int bits = int(address.bytes().size()) * 8;
    const auto prefixLength = slash < 0 ? bits : parseSmallNumber(text.sliced(slash + 1), bits);
    if (!prefixLength)
        return std::nullopt;
    return IpNetwork{address, *prefixLength};
}

bool IpNetwork::contains(const IpAddress& other) const
{
    const QByteArrayView ours = address.bytes();
    const QByteArrayView theirs = other.bytes();
    // The prefix length is checked again because a network need not come from parse, and the
    // slices below rely on it.
    if (ours.size() != theirs.size() || prefixLength < 0 || prefixLength > ours.size() * 8)
        return false;
    const int wholeBytes = prefixLength / 8;
    const int extraBits = prefixLength % 8;
    return ours.first(wholeBytes) == theirs.first(wholeBytes) &&
           (extraBits == 0 || quint8(ours[wholeBytes] ^ theirs[wholeBytes]) >> (8 - extraBits) == 0);
}

}  // namespace kivo
