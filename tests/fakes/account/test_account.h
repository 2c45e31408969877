#pragma once

#include "app/account/account_services.h"
#include "tests/fakes/account/fake_cabinet.h"
#include "tests/fakes/servers/test_servers.h"

namespace kivo {

/// A connection that only notes what it is asked.
class FakeVpnControl final : public VpnControl {
public:
    VpnStatus current = VpnStatus::disconnected;
    bool isReconnecting = false;
    QString asked;

    VpnStatus status() const override { return current; }
    bool reconnecting() const override { return isReconnecting; }
    Task<> disconnect() override { return note("disconnect"); }
    Task<> disconnectForGood() override { return note("disconnectForGood"); }
    void reconnectElsewhere() override { asked += "reconnectElsewhere"; }

private:
    Task<> note(const char* request)
    {
        asked += request;
        return delay(0ms);
    }
};

/// The account layer on a fake computer, with a cabinet and a subscription host, and nobody signed in yet.
struct TestAccount : TestServers {
    explicit TestAccount(ServerList fallbackServers = {}) : TestServers(std::move(fallbackServers))
    {
        processes.install("rundll32", QByteArray());
    }

    /// The links that have been handed to the browser or the mail program.
    QStringList openedLinks() const
    {
        QStringList links;
        for (const auto* run : processes.runs("rundll32"))
            links.append(run->command.arguments.last());
        return links;
    }

    FakeCabinet cabinet{network, host};
    AccountServices services{context, servers, std::make_unique<FakeVpnControl>()};
    FakeVpnControl& vpn = static_cast<FakeVpnControl&>(*services.vpnControl);
};

}  // namespace kivo
