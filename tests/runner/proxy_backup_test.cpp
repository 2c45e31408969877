/*
 * Checks how the saved proxy values are read from JSON text, and the string lookup on its own with
 * escapes and cut-off input.
 */
#include "runner/proxy_backup.h"

#include <gtest/gtest.h>

namespace kivo::runner {
namespace {

TEST(ProxyBackup, ReadsTheThreeValues)
{
    // Only strings count: the number 1 leaves the default. "0X1" does not enable the proxy, and an
    // empty string stays distinct from null.
    const std::pair<std::u16string_view, ProxyBackup> cases[] = {
        {uR"({"ProxyEnable":"0x1","ProxyServer":"a:1","ProxyOverride":null})", {true, u"a:1", std::nullopt}},
        {u"{\"ProxyEnable\" :\r\n \"0X1\", \"ProxyOverride\": \"\"}", {false, std::nullopt, u""}},
        {uR"({"ProxyEnable":1})", {}},
        {u"", {}},
        {u"not JSON", {}},
    };
    for (const auto& [json, backup] : cases)
        EXPECT_EQ(ParseProxyBackup(json), backup);
}

TEST(ProxyBackup, DecodesEscapesAndRefusesUnfinishedStrings)
{
    // The text ends at the value's closing quote, with no brace, so each shorter prefix in the
    // loop lacks that quote.
    const std::u16string_view json = uR"({"k":"\"\\\/\t\u00e9\uD83D\ude00")";
    EXPECT_EQ(FindJsonStringValue(json, u"k"), u"\"\\/\té😀");
    for (std::size_t size = 0; size < json.size(); ++size)
        EXPECT_FALSE(FindJsonStringValue(json.substr(0, size), u"k")) << size;
    EXPECT_FALSE(FindJsonStringValue(uR"({"k":"\u00g9"})", u"k"));
}

}  // namespace
}  // namespace kivo::runner
