/*
 * Checks the conversion of host names to their ASCII form, label by label, with ASCII and empty
 * labels left as they are.
 */
#include "app/base/host_name.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(HostName, OnlyLabelsBeyondAsciiAreConverted)
{
    EXPECT_EQ(hostToAscii("WWW..Пример.рф"), "WWW..xn--e1afmkfd.xn--p1ai");
    EXPECT_EQ(hostToAscii("bücher.de"), "xn--bcher-kva.de");
    EXPECT_EQ(hostToAscii("3年b組金八先生"), "xn--3b-ww4c5e180e575a65lsy2b");  // From RFC 3492.
    EXPECT_EQ(hostToAscii("💩.la"), "xn--ls8h.la");
}

TEST(HostName, AConvertedLabelMayHave63Characters)
{
    // "xn--", 55 letters, a hyphen and 3 digits make 63.
    EXPECT_EQ(hostToAscii(QString(55, 'a') + "ü").value_or("").size(), 63);
    EXPECT_FALSE(hostToAscii(QString(56, 'a') + "ü"));
}

}  // namespace
}  // namespace kivo
