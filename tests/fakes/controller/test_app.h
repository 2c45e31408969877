#pragma once

#include "app/controller/startup.h"
#include "tests/fakes/account/fake_cabinet.h"
#include "tests/fakes/engine/fake_vpn_world.h"

namespace kivo {

/// The real controller on a fake computer, with a subscription host, VPN servers, the service and a cabinet around it.
/// A test arranges those and `stored`, then calls one of the `start` functions.
struct TestApp : FakePlatform, FakeVpnWorld {
    TestApp();

    /// A first run, or whatever `stored` says. Ends when the start-up has and the servers are measured.
    void start();
    void startSubscribed();
    void startSignedIn();

    /// Makes the subscription and the cabinet look like a real user's: eight locations with their own pings, a traffic
    /// limit, a term, devices and thirty days of traffic. Before `start`.
    void useDemoData();

    bool reaches(VpnStatus status)
    {
        return clock.advanceUntil([&] { return app.connection.status() == status; });
    }
    /// The links that have been handed to the browser.
    QStringList openedLinks() const;

    FakeCabinet cabinet{network, host};
    /// What the settings file holds at the start.
    SettingsValues stored;
    AppController app{platform, service};
};

}  // namespace kivo
