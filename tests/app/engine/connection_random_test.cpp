/*
 * Runs a connection through seeded random sequences of user actions, network changes and service
 * faults, and checks invariants while simulated time passes. Each step draws one action and then
 * usually lets some time go by, with checkInvariants looking on. The flags blocked and
 * mayLiftBlock carry the history of the kill switch from one check to the next, while
 * serviceFaults relaxes the clean-up checks once the service has misbehaved. At the end, calm
 * conditions must let everything settle, and a last quit must leave nothing behind.
 */
#include "tests/fakes/engine/test_engine.h"

#include <gtest/gtest.h>

#include <random>

namespace kivo {
namespace {

constexpr int kStepsPerRun = 40;

/// A user, a network and, with the odd seeds, a service that all do what they like, when they like.
struct RandomConnectionTest : testing::TestWithParam<unsigned>, TestEngine {
    RandomConnectionTest()
    {
        // Seeds 0, 3, 6 run a tunnel with the kill switch, 1, 4, 7 a tunnel without it, and 2, 5,
        // 8 the proxy mode.
        settings.mode = GetParam() % 3 == 2 ? VpnMode::proxy : VpnMode::tun;
        settings.killSwitch = GetParam() % 3 == 0;
        state.setWindowShown(false);
        service.latency = 200ms;  // So that requests arrive, and states can be seen, between two commands.
        registry.write(internetSettings, "ProxyEnable", 1U);
        registry.write(internetSettings, "ProxyServer", usersProxy);
    }

    size_t below(size_t limit) { return random() % limit; }

    void actAtRandom()
    {
        // The action and its arguments come from one generator, so adding or moving an entry
        // changes what the seeds do. The repeated toggle has two chances in eleven.
        const std::function<void()> actions[] = {
            [this] { toggleAsUser(); },
            [this] { toggleAsUser(); },
            [this] { spawn(connection.connect({.automatic = true})); },
            [this] { spawn(quit()); },
            [this] { servers.choice.selectServer(below(3) ? std::optional(server(below(3))) : std::nullopt); },
            [this] { lanSharing.setLanSharing(!settings.lanShare); },
            [this] { coreRuns() ? killCore() : void(); },
            [this] { online = below(3) != 0; },
            [this] { silentServers = below(2) ? QSet{server(below(3)).address} : QSet<QString>(); },
            [this] { clock.jump(10min); },
            [this] { GetParam() % 2 ? upsetService() : void(); },
        };
        actions[below(std::size(actions))]();
    }

    void toggleAsUser()
    {
        mayLiftBlock = true;
        spawn(connection.toggleConnection());
    }

    Task<> quit()
    {
        mayLiftBlock = true;
        ++quitsWaiting;
        // A connect requested during the disconnect owns the final state, so an unchanged count is
        // needed before this quit may demand that nothing is left.
        const int requests = log.count("vpn: connect requested");
        co_await connection.disconnect();
        --quitsWaiting;
        if (log.count("vpn: connect requested") == requests && serviceFaults == 0)
            expectNothingLeft();
    }

    void upsetService()
    {
        const char* const commands[] = {"PING", "KILLSWITCH", "START", "STOP", "STATUS", "LOG"};
        const QString command = commands[below(std::size(commands))];
        ++serviceFaults;
        switch (below(4)) {
        case 0:
            // Forgetting the block here keeps checkInvariants from taking its loss in a crash for
            // a lift.
            blocked = false;
            return service.crash();
        case 1:
            return service.staySilent(command);
        case 2:
            return service.postpone(command, 5s);
        default:
            return service.answer(command == "STOP" ? "START" : command, "ERR broken");
        }
    }

    /// From a connection on, only the user lifts the block.
    void checkInvariants()
    {
        // The exchange stores the present state and yields that of the last check, so only a
        // change from on to off counts. It comes before the reset below, so a lift first seen
        // together with the connected status still counts as permitted.
        if (std::exchange(blocked, service.killSwitchOn) && !blocked)
            EXPECT_TRUE(mayLiftBlock) << "the block was lifted by itself";
        if (connection.status() == VpnStatus::connected)
            mayLiftBlock = false;

        if (connection.status() == VpnStatus::disconnected) {
            EXPECT_EQ(systemProxy(), usersProxy);
            EXPECT_FALSE(coreRunner.running() || connection.currentServer());
            // A service that fails its release is asked again later.
            if (serviceFaults == 0)
                expectNothingLeft();
        }
    }

    void expectNothingLeft()
    {
        EXPECT_FALSE(coreRuns());
        EXPECT_FALSE(service.killSwitchOn);
        EXPECT_EQ(systemProxy(), usersProxy);
    }

    void pass(Duration time)
    {
        clock.advanceUntil(
            [this] {
                checkInvariants();
                return HasFailure();
            },
            time);
    }

    const Registry::Key internetSettings{Registry::Root::currentUser,
                                         R"(Software\Microsoft\Windows\CurrentVersion\Internet Settings)"};
    const QString usersProxy = "proxy.office.example:3128";
    std::mt19937 random{GetParam()};
    int quitsWaiting = 0;
    int serviceFaults = 0;
    bool blocked = false;
    bool mayLiftBlock = false;
};

TEST_P(RandomConnectionTest, AlwaysSettlesAndCleansUp)
{
    const Duration pauses[] = {0ms, 0ms, 300ms, 2s, 15s, 70s};
    for (int step = 0; step < kStepsPerRun && !HasFailure(); ++step) {
        actAtRandom();
        if (below(4) != 0)
            pass(pauses[below(std::size(pauses))]);
    }

    // With the network and the servers back, ten minutes must be enough to end in a final state;
    // still connecting is a failure.
    online = true;
    silentServers.clear();
    pass(10min);
    EXPECT_EQ(quitsWaiting, 0);
    EXPECT_TRUE(connection.status() == VpnStatus::connected ? coreRuns()
                                                            : connection.status() == VpnStatus::disconnected);

    connection.setVpnOn(false);
    clock.await(quit());
    pass(5min);
    expectNothingLeft();
    EXPECT_FALSE(service.connected());
    EXPECT_TRUE(processes.running("xray").isEmpty());
    EXPECT_EQ(log.lines.filter("uncaught error"), QStringList());
    // Fails only after another failure, to print the connection's log beside it.
    EXPECT_FALSE(HasFailure()) << log.lines.filter("vpn: ").join(u'\n').toStdString();
}

// Seeds run from 0 to 29. The mode repeats every three seeds and the faults every two, so each of
// the six combinations gets five seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomConnectionTest, testing::Range(0U, 30U));

}  // namespace
}  // namespace kivo
