/*
 * Checks the parser for update lists, the rules for file names in them, and the comparison of
 * version numbers. A list is a format line, a version line and then entries of hash, size and
 * name; parsing gives either the whole list or nothing. The shared constants build a valid text,
 * to which a test adds the part it is about.
 */
#include "service/portable/file_list.h"
#include "service/portable/version.h"

#include <gtest/gtest.h>

namespace kivo::service {
namespace {

const std::string kHead = "kivovpn-update 1\nversion 1.2\n";
const std::string kHash(64, 'a');
const std::string kEntry = kHash + " 1 a\n";

TEST(FileList, ReadsEntries)
{
    // Blank lines are skipped and the last line needs no line break. Sizes go beyond 32 bits, -1
    // wraps to the largest value with the x ignored, and slashes become backslashes.
    const auto list = ParseFileList(kHead + "\n" + kHash + " 5000000000 data (1)/x y.png\n\n" + kHash + " -1x b");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->version, "1.2");
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(list->entries[0].sha256, kHash);
    EXPECT_EQ(list->entries[0].size, 5'000'000'000u);
    EXPECT_EQ(list->entries[0].name, L"data (1)\\x y.png");
    EXPECT_EQ(list->entries[1].size, UINT64_MAX);
}

TEST(FileList, OneBadLineRefusesTheWholeList)
{
    // A head without entries is refused too. The last two rows repeat a name; the final one
    // differs in case alone and has another entry between the two, so comparing neighbours would
    // not find it.
    for (const std::string& text : {
             kHead,
             "kivovpn-update 2\nversion 1.2\n" + kEntry,
             "kivovpn-update 1\r\nversion 1.2\r\n" + kEntry,
             "kivovpn-update 1\nversion 0.4.1.x\n" + kEntry,
             kHead + kEntry + std::string(64, 'A') + " 1 b",
             kHead + kEntry + kHash + "a 1 b",
             kHead + kEntry + kHash + "  b",
             kHead + kEntry + kHash + " 12345",
             kHead + kEntry + kHash + " 1 ../b",
             kHead + kEntry + kEntry,
             kHead + kHash + " 1 core/First.txt\n" + kEntry + kHash + " 2 CORE/first.TXT",
         })
        EXPECT_FALSE(ParseFileList(text)) << text;
}

TEST(FileList, HoldsAtMostFourThousandEntries)
{
    std::string text = kHead;
    for (int i = 0; i < 4000; ++i)
        text += kHash + " 1 " + std::to_string(i) + "\n";
    EXPECT_TRUE(ParseFileList(text));
    EXPECT_FALSE(ParseFileList(text + kHash + " 1 4000"));
}

TEST(FileList, NamesCannotLeaveTheServiceFolderOrEnterTheStage)
{
    // The stage's name is refused as a prefix at the start of the path, which also rules out
    // "update-stage0.dll", but is fine deeper down. Windows drops trailing dots and blanks from
    // names and reads "A~1" as a short name, so such spellings could reach another file.
    for (const auto* name : {"core/xray.exe", "a/update-stage/x", "data (1)/x+y@2_-.png", ".hidden"})
        EXPECT_TRUE(IsValidUpdateFileName(name)) << name;
    for (const auto* name : {"", "/a", "a/", "a//b", "./x", "a/../b", "x.", "x /y", "a\\b", "C:x", "a:stream", "A~1",
                             "файл", "update-stage/0", "update-stage0.dll"})
        EXPECT_FALSE(IsValidUpdateFileName(name)) << name;
    EXPECT_TRUE(IsValidUpdateFileName(std::string(180, 'a')));
    EXPECT_FALSE(IsValidUpdateFileName(std::string(181, 'a')));
}

TEST(Version, ComparesPartsAsNumbers)
{
    EXPECT_TRUE(IsNewerVersion("0.10", "0.9.999999"));
    EXPECT_TRUE(IsNewerVersion("1.0.0.1", "1"));
    EXPECT_FALSE(IsNewerVersion("0.4.1", "0.4.01.0"));
    EXPECT_FALSE(IsNewerVersion("0.4.01.0", "0.4.1"));
    // An invalid version is never newer, and "0.1" is newer than it. A part has at most six
    // digits: 999999 is valid above, 1234567 is not.
    for (const auto* invalid : {"", "9.", ".9", "9..9", "1234567", "+9", " 9", "9a"}) {
        EXPECT_FALSE(IsNewerVersion(invalid, "0")) << invalid;
        EXPECT_TRUE(IsNewerVersion("0.1", invalid)) << invalid;
    }
}

}  // namespace
}  // namespace kivo::service
