// The loopback ports that the app hands to its cores.

#include "app/platform/qt/qt_network.h"

#include <QSet>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kivo
