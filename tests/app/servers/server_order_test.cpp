/*
 * Checks the order in which servers are shown: the subscription's order, changed by what the user
 * has moved or hidden. A plain table algorithm serves as the reference for the fast subsequence,
 * which separates the keys that kept their relative order from the moved ones. A long random run
 * compares kept answers with those of a newly built order, and the remaining tests follow saved
 * orders through changes of the subscription. Most servers here are named by single letters, so
 * that an order reads as a word.
 */
#include "app/servers/manual_order.h"
#include "app/servers/server_order.h"
#include "tests/fakes/corecfg/panel.h"
#include "tests/fakes/servers/test_servers.h"

#include <gtest/gtest.h>

#include <random>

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
    // table[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column stay 0 for the empty rests, and filling from the end has the three
    // neighbours ready.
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
            // On a tie the key of a is skipped. For a = b, a and b = a, b both ways give length 1,
            // so b is passed over and a is kept. Another tie rule would give an equally long
            // answer but mark other servers as moved.
            ++(table[i + 1][j] < table[i][j + 1] ? j : i);
        }
    }
    return common;
}

struct Ordering : TestServers, testing::Test {
    // Without the spaces between names, an order compares directly with a word such as "cabd".
    QString shown() const { return namesOf(order.shownServers()).remove(u' '); }

    ServerOrder& order = servers.order;
};

TEST(ManualOrder, TheFastSubsequenceAgreesWithTheTableOnEveryPermutation)
{
    const QStringList b{"a", "b", "y", "c", "d", "e", "f"};
    // Sorted at the start, because next_permutation stops after the last order in sorting
    // sequence; this way all 5040 are visited. The x here and the y in b have no partner in the
    // other list.
    QStringList a{"a", "b", "c", "d", "e", "f", "x"};
    do
        ASSERT_EQ(longestCommonSubsequence(a, b), subsequenceByTable(a, b));
    while (std::ranges::next_permutation(a).found);
}

TEST(ManualOrder, TheMovedKeysAreThoseOutsideTheTablesSubsequenceForEveryOrder)
{
    const QStringList before{"a", "b", "c", "d", "e", "f"};
    QStringList order = before;
    do {
        // What the table does not keep counts as moved. For the order b, a, c, d, e, f it keeps a,
        // c, d, e and f, which leaves b.
        QSet<QString> outside(order.begin(), order.end());
        for (const QString& kept : subsequenceByTable(order, before))
            outside.remove(kept);
        ASSERT_EQ(movedKeys(order, before), outside) << order.join("").toStdString();
    } while (std::ranges::next_permutation(order).found);
}

/// The order and the best candidate are kept between questions; they must be what a fresh working-out gives, and a
/// server's standing asked by its place must be what its entry gives.
TEST_F(Ordering, KeptAnswersAreThoseOfAFreshWorkingOutWhileEverythingChanges)
{
    // A fixed seed repeats the same changes in each run, so the step number in a failure leads
    // back to the same state.
    std::mt19937 random(23);
    const auto below = [&](int bound) { return int(random() % unsigned(bound)); };
    const auto listOfSize = [&](int size) {
        ServerList list;
        for (int n = 0; n < size; ++n)
            list.append(serverAt(QString("s%1").arg(below(40))));  // Repeats share an endpoint.
        return list;
    };
    // Returns a copy, which stays valid when a step replaces the whole list. The list must not be
    // empty, as below() divides by its size; the sizes used here are 20 to 39.
    const auto anyServer = [&] { return servers.catalog.servers().at(below(int(servers.catalog.servers().size()))); };
    const AutoGroup members{"Some", {"s1:443", "s2:443", "s3:443", "s4:443"}, "s5:443"};
    servers.catalog.setServers(listOfSize(30));

    for (int step = 0; step < 600; ++step) {
        const ServerEntry server = anyServer();
        switch (below(10)) {
        case 0:
        case 1: {
            // No ping in one case of four, otherwise 0, 20, 40, 60 or 80. So few values make equal
            // pings frequent, which tests how ties are ordered.
            const std::optional<int> ping = below(4) == 0 ? std::nullopt : std::optional(below(5) * 20);
            servers.catalog.setPing(server.serverKey(), ping);
            servers.health.recordPing(server, ping);
            break;
        }
        case 2:
            order.toggleHidden(server);
            break;
        case 3: {
            QStringList shuffled;
            for (const ServerEntry& shown : order.shownServers())
                shuffled.append(shown.serverKey());
            // Hidden servers are not shown, so the list can be empty, and below(0) would divide by
            // zero. The empty order is still saved.
            if (!shuffled.isEmpty())
                shuffled.move(below(int(shuffled.size())), below(int(shuffled.size())));
            order.saveManualOrder(kMainGroup, shuffled);
            break;
        }
        case 4:
            if (below(2) == 0)
                servers.health.recordCheckPassed(server, below(5) * 30);
            else
                servers.health.recordCheckFailed(server);
            break;
        case 5:
            clock.advance(120s);  // Servers that keep failing become long down.
            break;
        case 6:
            if (below(4) == 0)
                servers.catalog.setServers(listOfSize(20 + below(20)));
            else
                servers.health.forgetCheck(server);
            break;
        case 7:
            if (below(3) == 0)
                order.resetManualOrder();
            else
                settings.hidden = {server.serverKey()};  // As an import replaces them.
            break;
        case 8:
            servers.health.recordUncheckable(server);
            break;
        case 9:
            servers.health.setMeasuring(server, below(2) == 0);
            servers.health.setCheckPending(below(3) == 0);
            break;
        }

        // Shares the settings, catalog and health with order but has kept nothing yet, so a
        // difference can only come from an outdated answer.
        const ServerOrder fresh(context, servers.catalog, servers.health);
        ASSERT_EQ(order.shownServers(), fresh.shownServers()) << "step " << step;
        for (qsizetype i = 0; i < servers.catalog.servers().size(); ++i) {
            const ServerEntry& listed = servers.catalog.servers().at(i);
            ASSERT_EQ(servers.health.displayedPingAt(i), servers.health.displayedPing(listed)) << "step " << step;
            ASSERT_EQ(servers.health.isMeasuringAt(i), servers.health.isMeasuring(listed)) << "step " << step;
            ASSERT_EQ(servers.health.isUnavailableAt(i), servers.health.isUnavailable(listed)) << "step " << step;
        }
        ASSERT_EQ(order.visibleServers(), fresh.visibleServers()) << "step " << step;
        ASSERT_EQ(order.hiddenServers(), fresh.hiddenServers()) << "step " << step;
        for (const AutoGroup& group : {AutoGroup(), members}) {
            // The full ranking is the reference for the best candidate, which must be its first
            // entry, or nothing when it is empty.
            const ServerList candidates = servers.choice.autoCandidates(group);
            ASSERT_EQ(servers.choice.bestCandidate(group),
                      candidates.isEmpty() ? std::nullopt : std::optional(candidates.first()))
                << "step " << step;
        }
    }
}

TEST_F(Ordering, MovedServersKeepTheirPlacesAndTheRestFollowTheSubscription)
{
    // In the second case c was second in "acb" and stays second, while d, b and a follow the
    // subscription: "dcba". In the third the moved x is no longer listed, so the subscription
    // decides alone. A key saved twice, as in "ccba", places its server once.
    const struct {
        const char *subscription, *saved, *moved, *expected;
    } cases[] = {
        {"abcd", "cab", "c", "cabd"}, {"dbac", "acb", "c", "dcba"}, {"ba", "ax", "x", "ba"},
        {"ab", "xyba", "a", "ba"},    {"abc", "ccba", "cb", "cba"},
    };
    for (const auto& [subscription, saved, moved, expected] : cases) {
        servers.catalog.setServers(listOf(subscription));
        // A named list, because both iterators of the range must belong to the same one.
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
    // None of the saved servers is listed, so there is nothing to compare with; no moved set may
    // be stored yet.
    EXPECT_EQ(shown(), "dc");
    EXPECT_TRUE(settings.manualMoved.isEmpty());

    servers.catalog.setServers(listOf("ba"));
    // Saved a, b against listed b, a is a tie, which keeps b and marks a as moved. The second call
    // must give the same order without working the set out again, hence the single log line.
    EXPECT_EQ(shown() + shown(), "abab");
    EXPECT_EQ(storedSettings().manualMoved[kMainGroup], QSet<QString>{"a:443"});
    EXPECT_EQ(log.count("servers: saved order of 3, 1 moved by hand"), 1);
}

TEST_F(Ordering, DragsAddUpUntilTheOrderIsReset)
{
    servers.catalog.setServers(listOf("abcde"));
    order.saveManualOrder(kMainGroup, keysOf("eabcd"));
    // Against the order shown now, this drag moves a; e stays marked from the first one. In the
    // new list e is therefore first and a last, with d, c and b between them in the subscription's
    // order.
    order.saveManualOrder(kMainGroup, keysOf("ebcda"));
    servers.catalog.setServers(listOf("adcbe"));
    EXPECT_EQ(shown(), "edcba");

    order.resetManualOrder();
    EXPECT_EQ(shown(), "adcbe");
    EXPECT_TRUE(storedSettings().manualMoved.isEmpty());
}

TEST_F(Ordering, AHiddenServerIsNotMeasuredUntilItComesBack)
{
    // Set before subscribing, so that the first measurement already leaves this server out.
    settings.hidden = {host.address(2) + ":443"};
    subscribe();
    EXPECT_EQ(namesOf(order.serverGroups().at(0).servers), "Amsterdam Helsinki");
    EXPECT_EQ(namesOf(order.hiddenServers()), "Berlin");
    EXPECT_FALSE(server("Berlin").ping);

    order.toggleHidden(server("Berlin"));
    // Time moves only by hand here, and the measurement that follows the toggle needs some to
    // finish. It covers all three servers, not just the returned one.
    clock.advance(1s);
    EXPECT_TRUE(log.contains("passed 3 of 3"));
    EXPECT_TRUE(storedSettings().hidden.isEmpty());
}

}  // namespace
}  // namespace kivo
