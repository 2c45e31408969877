#include "service/kill_switch_policy.h"

#include "common/tunnel_address.h"

#include <initializer_list>
#include <tuple>

namespace kivo::service {
namespace {

// The filtering platform's keys, which MinGW's headers lack.
// FWPM_LAYER_ALE_AUTH_...
constexpr GUID kConnectV4{0xc38d57d1, 0x05a7, 0x4c33, {0x90, 0x4f, 0x7f, 0xbc, 0xee, 0xe6, 0x0e, 0x82}};
constexpr GUID kConnectV6{0x4a72393b, 0x319f, 0x44bc, {0x84, 0xc3, 0xba, 0x54, 0xdc, 0xb3, 0xb6, 0xb4}};
constexpr GUID kRecvAcceptV4{0xe1cd9fe7, 0xf4b5, 0x4273, {0x96, 0xc0, 0x59, 0x2e, 0x48, 0x7b, 0x86, 0x50}};
constexpr GUID kRecvAcceptV6{0xa3b42c97, 0x9f04, 0x4672, {0xb8, 0x7e, 0xce, 0xe9, 0xc4, 0x83, 0x25, 0x7f}};
// FWPM_CONDITION_...
constexpr GUID kAleAppId{0xd78e1e87, 0x8644, 0x4ea5, {0x94, 0x37, 0xd8, 0x09, 0xec, 0xef, 0xc9, 0x71}};
constexpr GUID kFlags{0x632ce23b, 0x5167, 0x435c, {0x86, 0xd7, 0xe9, 0x03, 0x68, 0x4a, 0xa8, 0x0c}};
constexpr GUID kLocalAddress{0xd9ee00de, 0xc1ef, 0x4617, {0xbf, 0xe3, 0xff, 0xd8, 0xf5, 0xa0, 0x89, 0x57}};
constexpr GUID kRemoteAddress{0xb235ae9a, 0x1d64, 0x49b8, {0xa4, 0x4c, 0x5f, 0xf3, 0xd9, 0x09, 0x50, 0x45}};
constexpr GUID kProtocol{0x3971ef2b, 0x623e, 0x4f9a, {0x8c, 0xb1, 0x6e, 0x79, 0xb8, 0x06, 0xb9, 0xa7}};
constexpr GUID kLocalPort{0x0c1ba1af, 0x5765, 0x453f, {0xaf, 0x22, 0xa8, 0xf7, 0x91, 0xac, 0x77, 0x5b}};
constexpr GUID kRemotePort{0xc35a604d, 0xd22b, 0x4e1a, {0x91, 0xb4, 0x68, 0xf6, 0x74, 0xee, 0x67, 0x4b}};
constexpr GUID kIcmpType = kLocalPort;
constexpr GUID kIcmpCode = kRemotePort;

constexpr UINT8 kUdp = 17;
constexpr UINT8 kIcmpV6 = 58;

constexpr UINT32 Ipv4(UINT32 a, UINT32 b, UINT32 c, UINT32 d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

constexpr FWP_V4_ADDR_AND_MASK kIpv4Lan[] = {
    {Ipv4(10, 0, 0, 0), Ipv4(255, 0, 0, 0)},
    {Ipv4(172, 16, 0, 0), Ipv4(255, 240, 0, 0)},
    {Ipv4(192, 168, 0, 0), Ipv4(255, 255, 0, 0)},
    {Ipv4(169, 254, 0, 0), Ipv4(255, 255, 0, 0)},          // Link-local.
    {Ipv4(224, 0, 0, 0), Ipv4(240, 0, 0, 0)},              // Multicast.
    {Ipv4(255, 255, 255, 255), Ipv4(255, 255, 255, 255)},  // Broadcast.
};

constexpr FWP_V6_ADDR_AND_MASK kIpv6Lan[] = {
    {{0xfe, 0x80}, 10},  // Link-local.
    {{0xff, 0x00}, 8},   // Multicast.
    {{0xfc, 0x00}, 7},   // Unique local.
};

using Conditions = std::vector<FWPM_FILTER_CONDITION0>;

Conditions operator+(Conditions left, const Conditions& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

FWPM_FILTER_CONDITION0 Equals(const GUID& field, const FWP_CONDITION_VALUE0& value)
{
    return {field, FWP_MATCH_EQUAL, value};
}

Conditions Loopback()
{
    return {{kFlags, FWP_MATCH_FLAGS_ALL_SET, {.type = FWP_UINT32, .uint32 = FWP_CONDITION_FLAG_IS_LOOPBACK}}};
}

Conditions Program(FWP_BYTE_BLOB* appId)
{
    return {Equals(kAleAppId, {.type = FWP_BYTE_BLOB_TYPE, .byteBlob = appId})};
}

Conditions LocalAddress(UINT32 address)
{
    return {Equals(kLocalAddress, {.type = FWP_UINT32, .uint32 = address})};
}

Conditions Protocol(UINT8 protocol)
{
    return {Equals(kProtocol, {.type = FWP_UINT8, .uint8 = protocol})};
}

Conditions OneOf(const GUID& field, std::initializer_list<UINT16> values)
{
    Conditions conditions;
    for (const UINT16 value : values)
        conditions.push_back(Equals(field, {.type = FWP_UINT16, .uint16 = value}));
    return conditions;
}

Conditions Ipv4Lan()
{
    Conditions conditions;
    for (const auto& network : kIpv4Lan) {
        auto* address = const_cast<FWP_V4_ADDR_AND_MASK*>(&network);
        conditions.push_back(Equals(kRemoteAddress, {.type = FWP_V4_ADDR_MASK, .v4AddrMask = address}));
    }
    return conditions;
}

Conditions Ipv6Lan()
{
    Conditions conditions;
    for (const auto& network : kIpv6Lan) {
        auto* address = const_cast<FWP_V6_ADDR_AND_MASK*>(&network);
        conditions.push_back(Equals(kRemoteAddress, {.type = FWP_V6_ADDR_MASK, .v6AddrMask = address}));
    }
    return conditions;
}

Conditions Dhcp(UINT16 clientPort, UINT16 serverPort)
{
    return Protocol(kUdp) + OneOf(kLocalPort, {clientPort}) + OneOf(kRemotePort, {serverPort});
}

Conditions Dns()
{
    return OneOf(kRemotePort, {53, 853});
}

/// Multicast-listener and neighbour-discovery messages, without which IPv6 loses the link.
Conditions NeighbourDiscovery()
{
    return Protocol(kIcmpV6) + OneOf(kIcmpType, {130, 131, 132, 133, 134, 135, 136, 137, 143}) + OneOf(kIcmpCode, {0});
}

/// What holds in both directions, followed by the direction's `own` filters.
std::vector<Filter> WithBaseFilters(const GUID& v4, const GUID& v6, TrustedPrograms programs,
                                    std::initializer_list<Filter> own)
{
    std::vector<Filter> filters;
    for (const GUID& layer : {v4, v6}) {
        filters.push_back({layer, FWP_ACTION_BLOCK, 0, {}});
        filters.push_back({layer, FWP_ACTION_PERMIT, 10, Loopback()});
        for (FWP_BYTE_BLOB* program : programs)
            filters.push_back({layer, FWP_ACTION_PERMIT, 12, Program(program)});
    }
    const std::initializer_list<Filter> nearby = {
        {v4, FWP_ACTION_PERMIT, 10, LocalAddress(std::apply(Ipv4, kTunnelAddress))},
        {v4, FWP_ACTION_PERMIT, 10, Ipv4Lan()},
        {v6, FWP_ACTION_PERMIT, 10, Ipv6Lan()},
        {v4, FWP_ACTION_PERMIT, 10, Dhcp(68, 67)},
        {v6, FWP_ACTION_PERMIT, 10, Dhcp(546, 547)},
    };
    filters.insert(filters.end(), nearby);
    filters.insert(filters.end(), own);
    return filters;
}

}  // namespace

std::vector<Filter> OutboundFilters(TrustedPrograms programs)
{
    // The router is on the local network, but would pass name look-ups on to the internet.
    const std::initializer_list<Filter> noLocalDns = {
        {kConnectV4, FWP_ACTION_BLOCK, 11, Ipv4Lan() + Dns()},
        {kConnectV6, FWP_ACTION_BLOCK, 11, Ipv6Lan() + Dns()},
    };
    return WithBaseFilters(kConnectV4, kConnectV6, programs, noLocalDns);
}

std::vector<Filter> InboundFilters(TrustedPrograms programs)
{
    return WithBaseFilters(kRecvAcceptV4, kRecvAcceptV6, programs,
                           {{kRecvAcceptV6, FWP_ACTION_PERMIT, 10, NeighbourDiscovery()}});
}

}  // namespace kivo::service
