/*
 * Checks how a server is picked for the tunnel, by hand or automatically, and when a new pick
 * reaches the connection. The tests start from four servers, three of them with pings, then change
 * settings, check results or the tunnel's state and read the candidates in ranked order. A
 * recording tunnel stands in for the connection: the choice calls it, and the tests compare its
 * list of calls.
 */
#include "app/servers/server_choice.h"
#include "tests/fakes/corecfg/panel.h"
#include "tests/fakes/servers/test_servers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct RecordingTunnel final : Tunnel {
    VpnStatus status() const override { return state; }
    std::optional<ServerEntry> currentServer() const override { return current; }
    // The assignment yields the optional itself, so the logged name is that of the new current
    // server. The state stays as the test set it.
    void switchTo(const ServerEntry& target) override { calls.append((current = target)->name); }
    void setReconnectPending() override { calls.append("later"); }

    VpnStatus state = VpnStatus::disconnected;
    std::optional<ServerEntry> current;
    QStringList calls;
};

/// The servers a to d, with the pings 60, none, 90 and 40.
struct Choosing : TestServers, testing::Test {
    Choosing()
    {
        ServerList list{serverAt("a"), serverAt("b"), serverAt("c"), serverAt("d")};
        list[0].ping = 60;
        list[2].ping = 90;
        list[3].ping = 40;
        servers.catalog.setServers(list);
        choice.attach(tunnel);
    }

    QString candidates(const AutoGroup& group = {}) const { return namesOf(choice.autoCandidates(group)); }

    RecordingTunnel tunnel;
    ServerChoice& choice = servers.choice;
};

TEST_F(Choosing, RequestTimesReplacePingsOnlyOnceEveryServerHasBeenChecked)
{
    EXPECT_EQ(candidates(), "d a c b");
    // a has no result yet, so pings still rank: a with 60 before c with 90. The failed d drops
    // behind both but stays ahead of b, which has no ping.
    servers.health.recordCheckPassed(server("c"), 100);
    servers.health.recordCheckFailed(server("d"));
    EXPECT_EQ(candidates(), "a c d b");
    // Now a, c and d have results, so request times rank: c with 100 before a with 200. The
    // unchecked b has no ping and does not hold this up.
    servers.health.recordCheckPassed(server("a"), 200);
    EXPECT_EQ(candidates(), "c a d b");
}

TEST_F(Choosing, AGroupNarrowsTheVisibleServersAndEndsWithItsFallback)
{
    settings.hidden = {"d:443"};
    EXPECT_EQ(candidates({.members = {"c:443", "a:443", "d:443"}, .fallback = "a:443"}), "a c");
    // Hiding d keeps it out as a member, as above, but not as the fallback.
    EXPECT_EQ(candidates({.members = {"c:443"}, .fallback = "d:443"}), "c d");
    // When neither the members nor the fallback are listed, all visible servers become candidates.
    EXPECT_EQ(candidates({.members = {"gone:443"}, .fallback = "gone:443"}), "a c b");

    const QStringList& keys = servers.catalog.index().keys;
    // With everything hidden, the hidden servers are ranked after all instead of leaving no
    // candidate.
    settings.hidden = {keys.begin(), keys.end()};
    EXPECT_TRUE(servers.order.serverGroups().isEmpty());
    EXPECT_EQ(candidates(), "d a c b");
    EXPECT_EQ(candidates({.members = {"c:443"}}), "c");

    // Every server of a member endpoint is a member, in list order.
    servers.catalog.setServers({serverAt("a"), serverAt("c"), serverAt("b"), serverAt("c"), serverAt("c")});
    // This key hides one c; the repeats have keys of their own, so two of the three remain. Naming
    // the endpoint twice adds none.
    settings.hidden = {"c:443"};
    EXPECT_EQ(candidates({.members = {"c:443", "b:443", "c:443"}}), "b c c");
}

TEST_F(Choosing, OnlyALiveConnectionOnAnotherServerFollowsTheChoice)
{
    tunnel.state = VpnStatus::connecting;
    choice.selectServer(server("a"));
    EXPECT_EQ(storedSettings().selectedId, "a:443");

    tunnel.state = VpnStatus::connected;
    choice.selectServer(server("a"));
    choice.selectServer(server("d"));
    // The best automatic candidate is d with 40, where the tunnel already is, so no second call
    // follows.
    choice.selectServer(std::nullopt);
    EXPECT_EQ(tunnel.calls, QStringList{"d"});

    settings.selectedId = "gone:443";
    EXPECT_TRUE(choice.isAutoChoice());
}

TEST_F(Choosing, ChoosingAGroupRestartsTheConnectionOnIt)
{
    const AutoGroup all{"All"};
    const AutoGroup north{"🇫🇮 North", {"c:443"}};
    servers.catalog.setTemplates({.autoGroups = {all, north}});
    choice.selectServer(server("a"));
    tunnel.state = VpnStatus::connected;

    choice.chooseAutoGroup(north);
    choice.chooseAutoGroup(north);
    EXPECT_EQ(storedSettings().selectedAuto, north.name);
    choice.chooseAutoGroup(all);
    EXPECT_FALSE(storedSettings().selectedAuto);
    tunnel.state = VpnStatus::connecting;
    choice.chooseAutoGroup(north);
    EXPECT_EQ(tunnel.calls.join(' '), "c d later");
    // The tunnel's current server is still d, and that is the answer although north lists just c.
    EXPECT_EQ(choice.autoCandidate(north)->name, "d");

    EXPECT_EQ(choice.autoGroupLabel(all), "Авто-выбор");
    EXPECT_EQ(choice.autoGroupLabel(north), "North");
    EXPECT_EQ(choice.autoGroupLabel({"⚡"}), "⚡");
}

TEST_F(Choosing, ASpareIsNeverTheServerItself)
{
    // The twins share an endpoint but have the keys a:443 and a:443#1, so each can be the other's
    // spare. The fallback of b is not listed, which gives none.
    servers.catalog.setServers({serverAt("a"), serverAt("a"), serverAt("b")});
    settings.serverFallbacks = {{"a:443", "a:443"}, {"b:443", "c:443"}};
    EXPECT_EQ(choice.spareServerFor(server("a"))->serverKey(), "a:443#1");
    EXPECT_EQ(choice.spareServerFor(*servers.catalog.find("a:443#1"))->serverKey(), "a:443");
    EXPECT_FALSE(choice.spareServerFor(server("b")));
}

}  // namespace
}  // namespace kivo
