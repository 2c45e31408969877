#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace kivo {

/// An IPv4 or IPv6 address.
class IpAddress {
public:
    /// Only the full forms: "443", "10.1", "01.2.3.4", brackets and zones are not addresses.
    static std::optional<IpAddress> parse(QStringView text);
    /// From 4 or 16 bytes in network order.
    static std::optional<IpAddress> fromBytes(QByteArrayView bytes);

    bool isV4() const { return size_ == 4; }
    bool isV6() const { return size_ == 16; }
    bool isLoopback() const;
    bool isAllZeros() const;
    /// The IPv4 address within "::ffff:a.b.c.d"; any other address as it is.
    IpAddress unmapped() const;
    QByteArrayView bytes() const { return {bytes_.data(), size_}; }
    /// The canonical form (RFC 5952 for IPv6).
    QString toString() const;

    auto operator<=>(const IpAddress&) const = default;

private:
    int size_ = 4;
    std::array<unsigned char, 16> bytes_{};
};

/// A range of addresses in CIDR notation.
struct IpNetwork {
    IpAddress address;
    int prefixLength = 0;

    /// "10.0.0.0/8", or a bare address as the network of itself. An IPv4-mapped address ("::ffff:a.b.c.d") is the
    /// IPv4 address within, so its prefix is one of 0 to 32, as the core reads it: the core refuses a larger one.
    static std::optional<IpNetwork> parse(QStringView text);

    /// Never true for an address of the other family.
    bool contains(const IpAddress& other) const;
};

}  // namespace kivo
