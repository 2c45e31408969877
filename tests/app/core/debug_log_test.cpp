/*
 * Fills the log file up to its limit, or deletes it under a live DebugLog, then logs one line and
 * reads the file back to see what is left.
 */
#include "app/core/debug_log.h"
#include "tests/fakes/platform/fake_platform.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class LogFile : public testing::Test, public FakePlatform {
protected:
    const QString folder = root.filePath("data");
    const QString file = folder + "/debug.log";
};

TEST_F(LogFile, GrowsToItsLimitThenKeepsTheNewestWholeLines)
{
    // 512 lines of 1024 bytes make exactly 512 KiB, so opening a log that is just at its limit
    // must not trim it yet.
    writeFile(file, (QByteArray(1023, 'x') + '\n').repeated(512));
    const DebugLog debugLog(disk, folder);
    EXPECT_EQ(readFile(file).size(), 512 * 1024);

    logLine("vpn: привет");

    const QString text = readTextFile(file);
    EXPECT_LE(text.size(), 256 * 1024);
    // A first newline at 1023 shows that the cut fell between two lines, not inside one.
    EXPECT_EQ(text.indexOf(u'\n'), 1023);
    EXPECT_TRUE(text.contains(QRegularExpression(R"(x\n2025-06-1\d \d\d:\d\d:00\.000 vpn: привет\n\z)")));
}

TEST_F(LogFile, ComesBackAfterBeingDeleted)
{
    const DebugLog debugLog(disk, folder);
    deleteQuietly(file);

    clock.advance(5s);
    logLine("vpn: again");

    EXPECT_TRUE(readFile(file).endsWith("vpn: again\n"));
}

}  // namespace
}  // namespace kivo
