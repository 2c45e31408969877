#pragma once

// What the core's outbound objects mean to us. Every function takes any JSON value: outbounds come from outside.

#include "app/base/json.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace kivo {

inline constexpr char kProxyTag[] = "proxy";
inline constexpr char kDirectTag[] = "direct";
inline constexpr char kBlockTag[] = "block";

/// From host name to the address that was found for it before the core started.
using AddressMap = QHash<QString, QString>;

Json directOutbound();
Json blockOutbound();

/// The tag of an outbound or a balancer as text; "null" when it has none.
QString tagOf(const Json& tagged);

/// Whether a balancer's or an observatory's list of tag prefixes takes in this tag.
bool selects(const Json& selector, const QString& tag);

/// Leads to a server: its protocol is none of those that the core serves by itself.
bool isProxyOutbound(const Json& outbound);
/// Certainly keeps traffic off the tunnel: a black hole, or a direct outbound that is not chained to another.
bool isNonProxyOutbound(const Json& outbound);

/// The object that holds the address and port of the outbound's server, or null.
const Json* findOutboundServer(const Json& outbound);
/// The server's "address:port", to be compared with `ServerEntry::addressKey`.
std::optional<QString> outboundAddressKey(const Json& outbound);
/// Replaces the host of a proxy outbound's server by its address, when the map has one. The host stays the name that
/// TLS and REALITY give the server.
void applyAddressMap(Json& outbound, const AddressMap& addressMap);

/// One of the two ways in which an outbound names a hop: another outbound that carries its connections.
struct HopReference {
    Json::json_pointer tag;      ///< Where the hop's tag stands in an outbound.
    Json::json_pointer setting;  ///< What has to go when there is no such hop.

    std::optional<QString> tagIn(const Json& outbound) const;
    void removeFrom(Json& outbound) const;
};
const std::vector<HopReference>& hopReferences();

/// The tags that the outbounds of a list name as their hops.
QSet<QString> referencedDialerTags(const Json& outbounds);
/// `first`, followed by every outbound of the list that it reaches hop by hop, each once.
std::vector<const Json*> dialerChain(const Json& first, const Json& outbounds);

/// The outbound tagged "proxy", else the first proxy outbound, else null.
const Json* templateProxyOutbound(const Json& document);

/// The tags whose counters add up to the tunnel's traffic: a built document's proxy outbounds, less their hops.
QSet<QString> proxyOutboundTags(const Json& document);

}  // namespace kivo
