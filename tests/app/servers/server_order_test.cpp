#include "app/servers/manual_order.h"
#include "app/servers/server_order.h"
#include "tests/fakes/corecfg/panel.h"
#include "tests/fakes/servers/test_servers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

ServerList listOf(const QString& letters)
{
    ServerList servers;
    for (const QChar letter : letters)
        servers.append(serverAt(letter));
    return servers;
}

QStringList keysOf(const QString& letters)
{
    QStringList keys;
    for (const ServerEntry& server : listOf(letters))
        keys.append(server.serverKey());
    return keys;
}

/// The textbook table, whose choice among equally long answers the stored orders rely on.
QStringList subsequenceByTable(const QStringList& a, const QStringList& b)
{
    QList<QList<int>> table(a.size() + 1, QList<int>(b.size() + 1));
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
    }
    QStringList common;
    for (qsizetype i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] == b[j]) {
            common.append(a[i++]);
            ++j;
        } else {
            ++(table[i + 1][j] < table[i][j + 1] ? j : i);
        }
    }
    return common;
}

struct Ordering : TestServers, testing::Test {
    QString shown() const { return namesOf(order.shownServers()).remove(u' '); }

    ServerOrder& order = servers.order;
};

TEST(ManualOrder, TheFastSubsequenceAgreesWithTheTableOnEveryPermutation)
{
    const QStringList b{"a", "b", "y", "c", "d", "e", "f"};
    QStringList a{"a", "b", "c", "d", "e", "f", "x"};
    do
        ASSERT_EQ(longestCommonSubsequence(a, b), subsequenceByTable(a, b));
    while (std::ranges::next_permutation(a).found);
}

TEST_F(Ordering, MovedServersKeepTheirPlacesAndTheRestFollowTheSubscription)
{
    const struct {
        const char *subscription, *saved, *moved, *expected;
    } cases[] = {
        {"abcd", "cab", "c", "cabd"}, {"dbac", "acb", "c", "dcba"}, {"ba", "ax", "x", "ba"},
        {"ab", "xyba", "a", "ba"},    {"abc", "ccba", "cb", "cba"},
    };
    for (const auto& [subscription, saved, moved, expected] : cases) {
        servers.catalog.setServers(listOf(subscription));
        const QStringList movedKeys = keysOf(moved);
        settings.manualOrder[kMainGroup] = keysOf(saved);
        settings.manualMoved[kMainGroup] = {movedKeys.begin(), movedKeys.end()};
        EXPECT_EQ(shown(), expected) << saved;
    }
}

TEST_F(Ordering, AnOrderWithoutItsMovedSetGetsOneAsSoonAsItsServersAreListed)
{
    settings.manualOrder[kMainGroup] = keysOf("abx");
    servers.catalog.setServers(listOf("dc"));
    EXPECT_EQ(shown(), "dc");
    EXPECT_TRUE(settings.manualMoved.isEmpty());

    servers.catalog.setServers(listOf("ba"));
    EXPECT_EQ(shown() + shown(), "abab");
    EXPECT_EQ(storedSettings().manualMoved[kMainGroup], QSet<QString>{"a:443"});
    EXPECT_EQ(log.count("servers: saved order of 3, 1 moved by hand"), 1);
}

TEST_F(Ordering, DragsAddUpUntilTheOrderIsReset)
{
    servers.catalog.setServers(listOf("abcde"));
    order.saveManualOrder(kMainGroup, listOf("eabcd"));
    order.saveManualOrder(kMainGroup, listOf("ebcda"));
    servers.catalog.setServers(listOf("adcbe"));
    EXPECT_EQ(shown(), "edcba");

    order.resetManualOrder();
    EXPECT_EQ(shown(), "adcbe");
    EXPECT_TRUE(storedSettings().manualMoved.isEmpty());
}

TEST_F(Ordering, AHiddenServerIsNotMeasuredUntilItComesBack)
{
    settings.hidden = {host.address(2) + ":443"};
    subscribe();
    EXPECT_EQ(namesOf(order.serverGroups().at(0).servers), "Amsterdam Helsinki");
    EXPECT_EQ(namesOf(order.hiddenServers()), "Berlin");
    EXPECT_FALSE(server("Berlin").ping);

    order.toggleHidden(server("Berlin"));
    clock.advance(1s);
    EXPECT_TRUE(log.contains("passed 3 of 3"));
    EXPECT_TRUE(storedSettings().hidden.isEmpty());
}

}  // namespace
}  // namespace kivo
