#pragma once

#include "app/engine/core_runner.h"
#include "app/engine/direct_address.h"
#include "app/engine/exit_info.h"
#include "app/engine/network_probe.h"
#include "app/servers/servers.h"

namespace kivo {

/// A tunnel that has been seen to carry traffic.
struct WorkingTunnel {
    ServerEntry server;
    std::optional<ServerEntry> fallbackOrigin;  ///< The server that `server` stands in for.
    ExitInfo exit;

    bool serves(const ServerEntry& wanted) const
    {
        return wanted.identity() == server.identity() ||
               wanted.identity() == fallbackOrigin.value_or(server).identity();
    }
};

/// The attempts are over and nothing runs any more.
class GaveUp : public VpnError {
public:
    GaveUp(const QString& text, QString notice) : VpnError(text), notice_(std::move(notice)) {}

    /// The text for a desktop notification.
    const QString& notice() const { return notice_; }

private:
    QString notice_;
};

/// The part of a connection's document that follows from the settings and the server list.
CoreConfigOptions connectionOptions(const Settings& settings, const Servers& servers, const ServerEntry& server);

/// Gets a working tunnel: picks candidates, starts their cores, checks their exits, and decides how long to go on.
/// A flow ends with a tunnel, with `GaveUp`, or, once its ticket is superseded, with `Abandoned` and no further step.
class Dialer {
public:
    using Ticket = Generation::Ticket;

    struct Redial {
        std::optional<ServerEntry> target;  ///< Makes it a switch, which tries no other server.
        std::optional<ServerEntry> first;   ///< In the automatic choice, the server to begin with.
    };

    Dialer(Context context, CoreRunner& runner, Servers& servers);

    bool killSwitchEffective() const { return context_.settings.mode == VpnMode::tun && runner_.serviceUsable(); }

    /// For a new connection: one pass over the candidates, or several when nobody is there to press the button again.
    /// `lastResort` serves when the choice no longer offers any.
    Task<WorkingTunnel> dial(Ticket ticket, bool automatic, ServerEntry lastResort);
    /// In place of the tunnel that ran on `lastResort`.
    Task<WorkingTunnel> redial(Ticket ticket, Redial plan, ServerEntry lastResort);

private:
    using Address = std::optional<IpAddress>;

    Task<Address> addressWithoutVpn();
    Task<WorkingTunnel> runPass(Ticket ticket, ServerEntry& candidate, Address direct);
    Task<GaveUp> explainFailure(Failure failure, ServerEntry lastCandidate);
    Task<std::optional<ServerEntry>> pickForRedial(Ticket ticket, Redial plan, int attempt, QSet<QString>& tried);
    std::optional<ServerEntry> bestUntried(const QSet<QString>& tried) const;

    Task<WorkingTunnel> tryServer(Ticket ticket, ServerEntry server, Address direct);
    Task<WorkingTunnel> tryWithSpare(Ticket ticket, ServerEntry server, Address direct);
    Task<ExitInfo> bringTunnelUp(Ticket ticket, ServerEntry server, Address direct);
    Task<ExitInfo> verifyExit(Ticket ticket, Address direct);

    Task<bool> waitForNetwork(Ticket ticket);
    bool mustNotGiveUp() const { return context_.settings.killSwitch && killSwitchEffective(); }
    void reportEndlessRetry(const Failure& failure);

    Context context_;
    CoreRunner& runner_;
    Servers& servers_;
    DirectAddress directAddress_;
    NetworkProbe networkProbe_;
};

/// What the user is told when the service has not put up its block.
QString killSwitchFailureText(const QString& reason);

}  // namespace kivo
