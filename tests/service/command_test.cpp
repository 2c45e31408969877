/*
 * Covers the portable side of the service's command channel: parsing a command line, cutting a
 * byte stream into lines and payloads, keeping recent output lines, and deciding whether a tunnel
 * outlives its client. The parser tests feed whole lines as text. The reader tests use ReaderOf()
 * to choose where one read ends and the next begins, since the result must not depend on it.
 */
#include "service/portable/command.h"
#include "service/portable/line_ring.h"
#include "service/portable/ownership.h"
#include "service/portable/stream_reader.h"

#include <gtest/gtest.h>

#include <deque>

namespace kivo::service {
namespace {

using namespace std::string_literals;

TEST(Command, NamesMustMatchTheWholeLineExactly)
{
    EXPECT_EQ(ParseCommand("KILLSWITCH OFF").verb, Verb::killSwitchOff);
    // The s suffix keeps the embedded NUL in the string; a plain literal would end there and hide
    // the case.
    for (const auto& line : {""s, "ping"s, "PING "s, " PING"s, "PING\0"s, "START"s, "START\0 5"s, "KILLSWITCH  ON"s})
        EXPECT_EQ(ParseCommand(line).verb, Verb::unknown) << line;
}

TEST(Command, PayloadSizesAreReadLaxlyAndBounded)
{
    // Numbers wrap and saturate at 32 bits before the bounds apply: -4294967295 wraps to 1 and
    // passes, while 4294967297 saturates at 4294967295 and is refused. In "12\0003" the escape
    // takes three octal digits, so the number ends at a NUL followed by a 3. START and UPDATE stop
    // at 524288, FILE at 268435456.
    const struct {
        std::string line;
        uint32_t size;
        bool valid;
    } rows[] = {
        {"START 120 and more", 120, true},
        {"START \t +7", 7, true},
        {"START 12\0003"s, 12, true},
        {"START 524288", 524288, true},
        {"START 524289", 524289, false},
        {"START 0", 0, false},
        {"START +-7", 0, false},
        {"START -4294967295", 1, true},
        {"START 4294967297", 4294967295, false},
        {"START -4294967297", 4294967295, false},
        {"UPDATE 524289 ab", 524289, false},
        {"FILE 3 268435456", 268435456, true},
        {"FILE 3 268435457", 268435457, false},
        {"FILE 3", 0, false},
        {"FILE 3\t9", 0, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ParseCommand(row.line).payloadSize, row.size) << row.line;
        EXPECT_EQ(ParseCommand(row.line).valid, row.valid) << row.line;
    }
    EXPECT_EQ(ParseCommand("FILE 3 9").fileIndex, 3u);
}

TEST(Command, SignatureIsWhatFollowsOneBlank)
{
    // Just one blank is consumed, so a second one belongs to the signature. Anything else right
    // after the number leaves it empty, and a NUL ends it.
    const std::pair<std::string, std::string> rows[] = {
        {"UPDATE 5 ab", "ab"},   {"UPDATE 5", ""},     {"UPDATE 5 ", ""},
        {"UPDATE 5  ab", " ab"}, {"UPDATE 5x ab", ""}, {"UPDATE 5 ab\0cd"s, "ab"},
    };
    for (const auto& [line, signature] : rows)
        EXPECT_EQ(ParseCommand(line).signature, signature) << line;
}

TEST(Command, LanPortIsZeroOrUnprivileged)
{
    // Leading blanks and a plus are accepted and a NUL ends the number, but trailing text or
    // blanks refuse it.
    for (const auto& port : {"0"s, "1024"s, "65535"s, " +8080"s, "8080\0x"s})
        EXPECT_TRUE(ParseCommand("LANPORT " + port).valid) << port;
    for (const auto* port : {"", " ", "+", "1023", "65536", "8080x", "8080 ", "-1"})
        EXPECT_FALSE(ParseCommand("LANPORT "s + port).valid) << port;
}

/// A reader whose source delivers `pieces` one per read, then ends.
StreamReader ReaderOf(std::deque<std::string> pieces, StreamReader::Limits limits = StreamReader::kCommandLimits)
{
    // The lambda owns its copy of the pieces and returns what did not fit on the next read. A
    // return of 0 means the end, so a piece must not be empty.
    const auto source = [pieces](std::span<char> buffer) mutable -> size_t {
        if (pieces.empty())
            return 0;
        const size_t count = pieces.front().copy(buffer.data(), buffer.size());
        if (pieces.front().erase(0, count).empty())
            pieces.pop_front();
        return count;
    };
    return {source, limits};
}

TEST(StreamReader, CutsLinesAndPayloadsWhereverTheReadsFall)
{
    // One \r before the line break is dropped and others stay. A payload is counted in bytes, line
    // breaks included, and the next line starts right behind it. At the end a single byte is left
    // for a payload of two, which gives nothing.
    auto reader = ReaderOf({"ON", "E\r\r\nT\rWO\nab", "\ncdTHREE\nxyFOUR\nz"});
    EXPECT_EQ(reader.ReadLine(), "ONE\r");
    EXPECT_EQ(reader.ReadLine(), "T\rWO");
    EXPECT_EQ(reader.ReadPayload(5), "ab\ncd");
    EXPECT_EQ(reader.ReadLine(), "THREE");
    EXPECT_EQ(reader.ReadPayload(2), "xy");
    EXPECT_EQ(reader.ReadLine(), "FOUR");
    EXPECT_EQ(reader.ReadPayload(2), std::nullopt);
}

TEST(StreamReader, GivesUpOnAnEndlessCommandButNotOnLongCoreOutput)
{
    // The limit applies while no line break has arrived: 4097 characters pass if the break comes
    // in the same read, and fail if it would come in the next.
    const std::string longest(4096, 'x');
    EXPECT_EQ(ReaderOf({longest, "\n"}).ReadLine(), longest);
    EXPECT_EQ(ReaderOf({longest + "x", "\n"}).ReadLine(), std::nullopt);
    EXPECT_EQ(ReaderOf({longest + "x\n"}).ReadLine(), longest + "x");
    EXPECT_EQ(ReaderOf({longest, longest, "\n"}, StreamReader::kCoreOutputLimits).ReadLine(), longest + longest);
}

TEST(LineRing, KeepsTheNewestLinesUntilTheyAreTaken)
{
    // The fifth line pushes out the first. The empty line now in front leaves no separator in the
    // result, the one between a and b does, and taking the lines empties the ring.
    LineRing ring(4);
    for (const auto* line : {"dropped", "", "a", "", "b"})
        ring.Append(line);
    EXPECT_EQ(ring.Take("|"), "a||b");
    EXPECT_EQ(ring.Take("|"), "");
}

TEST(Ownership, OnlyAKillSwitchKeepsATunnelAndOnlyUntilTheOwnersLogoffStopOrRestart)
{
    // The last two values matter only together: 2 and 3 keep the tunnel, 2 and 2 end it, and an
    // empty last value keeps it.
    EXPECT_TRUE(TunnelOutlivesClient({true, false, false, 0, std::nullopt}));
    EXPECT_TRUE(TunnelOutlivesClient({true, false, false, 2, 3}));
    EXPECT_FALSE(TunnelOutlivesClient({true, false, false, 2, 2}));
    EXPECT_FALSE(TunnelOutlivesClient({false, false, false, 0, std::nullopt}));
    EXPECT_FALSE(TunnelOutlivesClient({true, true, false, 0, std::nullopt}));
    EXPECT_FALSE(TunnelOutlivesClient({true, false, true, 0, std::nullopt}));
}

}  // namespace
}  // namespace kivo::service
