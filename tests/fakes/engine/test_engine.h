#pragma once

#include "tests/fakes/core/test_context.h"
#include "tests/fakes/engine/fake_vpn_world.h"

namespace kivo {

/// The real engine in the fake world, disconnected, with the subscription's three servers measured.
struct TestEngine : TestContext, FakeVpnWorld, Engine {
    TestEngine() : FakeVpnWorld(static_cast<FakePlatform&>(*this)), Engine(context, service) { prepare(*this); }

    ServerEntry server(int position) const { return servers.catalog.servers().at(position); }

    /// Presses the button, and waits until the connect or the disconnect has ended.
    void toggle() { clock.await(connection.toggleConnection()); }
    bool reaches(VpnStatus status, Duration limit = 1h)
    {
        return clock.advanceUntil([&] { return connection.status() == status; }, limit);
    }

    QString message() const { return state.statusMessage().value_or(QString()); }
    /// Empty while the system proxy is off.
    QString systemProxy() const { return coreRunner.systemProxy().activeServer().value_or(QString()); }
};

}  // namespace kivo
