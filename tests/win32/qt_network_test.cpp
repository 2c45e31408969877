// The loopback ports that the app hands to its cores.

#include "app/platform/qt/qt_network.h"

#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kivo {
namespace {

// The system hands a port that has just been let go to the next listener now and then. Two of the app's cores given
// one port may both listen there, and one would carry the other's traffic.
TEST(LocalPorts, APortHandedOutIsNotHandedOutAgainSoonAfter)
{
    QtNetwork network;
    QSet<quint16> distinct;
    qsizetype handedOut = 0;
    for (int round = 0; round < 500; ++round) {
        const QList<quint16> ports = network.reserveLocalPorts(round % 3 + 1);
        handedOut += ports.size();
        distinct.unite(QSet(ports.begin(), ports.end()));
    }
    EXPECT_EQ(distinct.size(), handedOut);
}

// A check reserves a port for each of thousands of servers on a worker; a connect asks for its own on the UI thread
// meanwhile, and must not wait for all of them. Neither may get a port that the other got.
TEST(LocalPorts, AFewAreHandedOutWhileThousandsAreReservedElsewhere)
{
    QtNetwork network;
    std::atomic<bool> started = false;
    std::atomic<bool> done = false;
    QList<quint16> many;
    std::thread worker([&] {
        started = true;
        many = network.reserveLocalPorts(2000);
        done = true;
    });
    while (!started)
        std::this_thread::yield();
    QList<quint16> few;
    int meanwhile = 0;
    while (!done && few.size() < 200) {  // Far below what the app remembers, so that none is handed out again.
        few += network.reserveLocalPorts(1);
        meanwhile += !done;
    }
    worker.join();

    EXPECT_GE(meanwhile, 2) << "the worker's reservation held back every other";
    QSet<quint16> distinct(many.begin(), many.end());
    distinct.unite(QSet(few.begin(), few.end()));
    EXPECT_EQ(distinct.size(), many.size() + few.size());
}

}  // namespace
}  // namespace kivo
