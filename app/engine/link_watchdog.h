#pragma once

#include "app/engine/bypass_check.h"
#include "app/engine/exit_info.h"
#include "app/engine/network_probe.h"
#include "app/engine/usage.h"

namespace kivo {

/// Watches a live connection for a dead core, a silent server, a sleep of the computer and a change of the network.
/// It only reports; it looks less often while the window is hidden.
class LinkWatchdog : public QObject {
    Q_OBJECT

public:
    LinkWatchdog(Context context, CoreRunner& runner, Usage& usage, BypassCheck& bypassCheck);

    /// `onFallback`: the connection runs on the stand-in of the wanted server, which a new network may reach again.
    void start(bool onFallback);
    /// No signal comes after this.
    void stop();

signals:
    void linkLost();
    /// The tunnel works, but an address that its open connections may have used is gone.
    void connectionsStale();
    void exitSeen(const kivo::ExitInfo& exit);

private:
    using Ticket = Generation::Ticket;

    /// What is known about one connection.
    struct Watch {
        bool onFallback = false;
        Time lastTick = now();
        Time lastBypassCheck = now();
        std::optional<NetworkSignature> signature;
        int ticks = 0;
        int exitFailures = 0;
        bool woke = false;
        bool checking = false;
    };

    /// What has happened to the computer since the last tick.
    struct Events {
        bool woke = false;
        bool networkChanged = false;
        bool addressLost = false;

        bool alert() const { return woke || networkChanged; }
    };

    void restartMonitorTimer();
    Task<> watchLinkTick();
    Task<> checkLink(Ticket ticket);
    Task<Events> collectEvents(Ticket ticket);
    void onExitAnswered(const ExitInfo& exit, Events events);
    Task<> onExitSilent(Ticket ticket, Events events);

    Context context_;
    CoreRunner& runner_;
    Usage& usage_;
    BypassCheck& bypassCheck_;
    Generation generation_;
    Timer timer_;
    std::optional<Watch> watch_;
    std::optional<Time> lastConnectionReset_;
};

}  // namespace kivo
