/*
 * Finds the addresses to offer to other devices and the category of the network behind each
 * adapter. The categories come from a PowerShell script, keyed by adapter index; the choice of
 * addresses takes them as an optional filter. The two steps share no state, so a caller may reuse
 * one set of profiles for several lists of adapters.
 */
#include "app/engine/lan_addresses.h"

#include "app/base/log.h"
#include "app/engine/lan_clients.h"
#include "app/engine/network_profiles.ps1.h"
#include "app/platform/system_tools.h"

#include <QRegularExpression>

namespace kivo {
namespace {

/// Windows' mobile hotspot always has this address, and no network profile.
constexpr QStringView kHotspotAddress = u"192.168.137.1";

bool isVirtualAdapter(const QString& name)
{
    static const QRegularExpression virtualAdapterPattern(
        "KivoVPN|vEthernet|VirtualBox|VMware|Hyper-V|WSL|Loopback|TAP-|Wintun|WireGuard|OpenVPN|Radmin|ZeroTier|"
        "Tailscale|Hamachi|Npcap|Bluetooth",
        QRegularExpression::CaseInsensitiveOption);
    return name.contains(virtualAdapterPattern);
}

LanKind kindOfAdapter(const QString& name)
{
    static const QRegularExpression wifiAdapterPattern("Wi-?Fi|WLAN|Wireless|Беспровод",  // not translated
                                                       QRegularExpression::CaseInsensitiveOption);
    return name.contains(wifiAdapterPattern) ? LanKind::wifi : LanKind::ethernet;
}

NetworkProfiles parseNetworkProfiles(const QString& output)
{
    // A row `12 Public` gives 12 and "Public"; headings do not match. The gap allows only spaces
    // and tabs, so a lone number cannot take its word from the next line.
    static const QRegularExpression row(R"(^\s*(\d+)[ \t]+(\w+))", QRegularExpression::MultilineOption);
    NetworkProfiles profiles;
    for (const auto& match : row.globalMatch(output))
        profiles.insert(match.captured(1).toInt(), match.captured(2));
    return profiles;
}

}  // namespace

Task<std::optional<NetworkProfiles>> readNetworkProfiles(Platform platform)
{
    try {
        const ProcessOutput output = co_await runPowerShell(platform, 10s, {embedded::network_profiles_ps1});
        if (output.exitCode == 0)
            co_return parseNetworkProfiles(output.text);
    } catch (const Error& error) {
        logLine("lan: network profiles unknown: " + error.text());
    }
    // None means unknown and lets every real adapter through, whereas an empty map would leave
    // only the hotspot.
    co_return std::nullopt;
}

LanAddresses chooseLanAddresses(const QList<NetworkInterface>& adapters, const std::optional<NetworkProfiles>& profiles)
{
    LanAddresses found;
    for (const NetworkInterface& adapter : adapters) {
        if (isVirtualAdapter(adapter.name))
            continue;
        for (const IpAddress& ip : adapter.addresses) {
            const QString address = ip.toString();
            // Tested first, since this address is private too: the next branch would label it by
            // adapter name, or drop it for want of a profile.
            if (address == kHotspotAddress) {
                found.addresses.append({address, LanKind::hotspot});
            } else if (isPrivateIPv4(address) && (!profiles || profiles->contains(adapter.index))) {
                found.addresses.append({address, kindOfAdapter(adapter.name)});
                // One public network marks the whole result; unknown profiles never do.
                found.publicNetwork |= profiles && profiles->value(adapter.index) == u"Public";
            }
        }
    }
    return found;
}

}  // namespace kivo
