#pragma once

#include "app/engine/connection.h"
#include "app/engine/lan_addresses.h"

namespace kivo {

struct LanStatus {
    int port = 0;
    QList<LanAddress> addresses;
    std::optional<int> deviceCount;  ///< None when the port could not be shared.
    QList<LanDevice> devices;
    bool publicNetwork = false;
    std::optional<QString> warning;
};

/// Lets other devices of the local network use the tunnel as their HTTP proxy: the settings for it, which a live
/// connection follows, and what there is to show about it.
class LanSharing {
public:
    LanSharing(Context context, CoreRunner& runner, Connection& connection)
        : context_(context), runner_(runner), connection_(connection)
    {}

    /// The port that the settings ask for, and the one that they asked for when the tunnel was started.
    std::optional<int> wantedLanPort() const { return context_.settings.sharedLanPort(); }
    std::optional<int> appliedLanPort() const { return runner_.lan().wantedPort(); }
    /// Whether there is a status to show.
    bool active() const;

    void setLanSharing(bool on);
    /// False for a port out of range.
    bool setLanPort(int port);
    /// Stores the wish at once; a connection that shares the port then reconnects to take it.
    Task<> setLanDeviceBlocked(QString address, bool blocked);

    /// None unless `active`, and none while the core shares nothing and has no warning to give. What cannot be found
    /// out is logged and left out.
    Task<std::optional<LanStatus>> lanStatus();

private:
    Task<std::optional<LanStatus>> readLanStatus();
    void applyLanSharingChange();
    Task<> removeLanFirewallRule();
    Task<LanAddresses> listAddresses();
    Task<QStringList> listLanPeers(int port);

    Context context_;
    CoreRunner& runner_;
    Connection& connection_;
    std::optional<NetworkProfiles> profiles_;
    std::optional<Stopwatch> profilesAge_;
    std::pair<int, int> lastLogged_;  ///< A port and its number of devices.
};

}  // namespace kivo
