#include "app/corecfg/inbounds.h"

#include "app/base/ip_address.h"
#include "app/net/local_proxy.h"
#include "common/operator_profile.h"
#include "common/tunnel_address.h"

namespace kivo {
namespace {

Json httpListener(const QString& tag, const char* address, int port)
{
    return {{"tag", tag}, {"listen", address}, {"port", port}, {"protocol", "http"}};
}

Json localProxyAccounts()
{
    const auto& credentials = localProxyCredentials();
    const Json account = {{"user", credentials.user}, {"pass", credentials.password}};
    return {{"accounts", Json::array({account})}};
}

Json httpSniffing()
{
    return {{"enabled", true}, {"destOverride", Json::array({"http", "tls"})}};
}

}  // namespace

Json tunInbound(const QString& adapterName)
{
    const Json settings = {
        {"name", adapterName},
        {"desc", "KivoVPN"},
        {"mtu", 1500},
        {"gateway", Json::array({IpAddress::fromBytes(kTunnelAddress)->toString() + "/30"})},
        {"dns", operator_profile::kDnsAddresses},
        {"autoSystemRoutingTable", Json::array({"0.0.0.0/0"})},
        {"autoOutboundsInterface", "auto"},
        {"autoSystemWfpBlockLeak", Json::array({"dns", "misconfigtun"})},
    };
    const Json sniffing = {
        {"enabled", true}, {"destOverride", Json::array({"http", "tls", "quic"})}, {"routeOnly", true}};
    return {{"tag", kTunInboundTag}, {"protocol", "tun"}, {"settings", settings}, {"sniffing", sniffing}};
}

Json httpInbound(int port, bool withAccounts)
{
    Json inbound = httpListener(kHttpInboundTag, "127.0.0.1", port);
    if (withAccounts)
        inbound["settings"] = localProxyAccounts();
    inbound["sniffing"] = httpSniffing();
    return inbound;
}

Json privateInbound(const QString& tag, int port)
{
    Json inbound = httpListener(tag, "127.0.0.1", port);
    inbound["settings"] = localProxyAccounts();
    return inbound;
}

Json lanInbound(int port)
{
    Json inbound = httpListener(kLanInboundTag, "0.0.0.0", port);
    inbound["sniffing"] = httpSniffing();
    return inbound;
}

Json logSection(bool verbose)
{
    if (verbose)
        return {{"loglevel", "info"}};
    return {{"loglevel", "warning"}, {"access", "none"}};
}

}  // namespace kivo
