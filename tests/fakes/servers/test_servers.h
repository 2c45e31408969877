#pragma once

#include "app/servers/servers.h"
#include "tests/fakes/core/test_context.h"
#include "tests/fakes/servers/fake_helper_cores.h"
#include "tests/fakes/servers/fake_subscription_host.h"

namespace kivo {

/// The servers layer on a fake computer, with a subscription host to download from and no link stored yet.
struct TestServers : TestContext {
    explicit TestServers(ServerList fallbackServers = {}) : servers(context, cores, std::move(fallbackServers)) {}

    /// Takes the host's link, and waits until its servers have been measured.
    void subscribe(const QString& link = FakeSubscriptionHost::link())
    {
        if (clock.await(servers.subscription.setSubscriptionLink(link)) != LinkOutcome::applied)
            throw Error(state.statusMessage().value_or("overtaken"));
        finishMeasuring();
    }

    void finishMeasuring()
    {
        clock.advanceUntil([this] { return !servers.latency.isPingingAll() && !servers.health.checkPending(); });
    }

    /// The list's server with this name, the flag aside.
    ServerEntry server(const QString& name) const
    {
        for (const ServerEntry& entry : servers.catalog.servers()) {
            if (entry.nameWithoutFlag() == name)
                return entry;
        }
        throw Error("no server named " + name);
    }

    FakeSubscriptionHost host{network};
    FakeHelperCores cores{network};
    Servers servers;
};

/// The names without their flags, joined by blanks.
inline QString namesOf(const ServerList& servers)
{
    QStringList names;
    for (const ServerEntry& server : servers)
        names.append(server.nameWithoutFlag());
    return names.join(' ');
}

}  // namespace kivo
