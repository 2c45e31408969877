/*
 * Feeds documents to ScreenCoreConfig() and compares its answer, which is empty for an accepted
 * document and otherwise the reason for refusal. The cases cover strict JSON syntax, forbidden
 * keys, values allowed under restricted keys, and nesting depth. Screening reports the first
 * problem it meets while reading, so a document with several faults gives the reason that comes
 * first in the text.
 */
#include "service/portable/config_screening.h"

#include <gtest/gtest.h>

namespace kivo::service {
namespace {

// The key that follows is in lower case, however the document spells it.
const std::string kForbidden = "config contains a forbidden setting: ";

TEST(ConfigScreening, AcceptsOrdinaryDocuments)
{
    // Duplicate keys are legal here, and only keys are matched: "api", "access" and "listen" pass
    // as values. Under "access" and "error" the words "none" and nothing are fine, and "listen"
    // takes numeric addresses.
    for (const auto* document : {
             " \r\n\t{ } \n",
             R"({"apis":[true,false,null,-0,1.5e+3,2E7,[],{}],"a":1,"a":"Москва \"\\\/\b\f\n\r\t\u00Af"})",
             R"({"log":{"access":"none","error":""},"tag":"api","list":["access","listen"]})",
             R"({"inbounds":[{"listen":"127.0.0.1"},{"listen" : "[fe80::A]"}]})",
         })
        EXPECT_EQ(ScreenCoreConfig(document), "") << document;
}

TEST(ConfigScreening, RefusesAnythingButOneStrictJsonObject)
{
    // The last row breaks off inside a key, which is therefore reported as bad JSON and not as a
    // forbidden key. A byte order mark, comments and a second document are refused too.
    for (const auto* document : {"",
                                 "[]",
                                 "1",
                                 "\"a\"",
                                 "{",
                                 "{}x",
                                 "{}{}",
                                 "\xef\xbb\xbf{}",
                                 "{/**/}",
                                 "{a:1}",
                                 R"({"a" 1})",
                                 R"({"a":1,})",
                                 R"({"a":[1,]})",
                                 R"({"a":[1})",
                                 R"({"a":01})",
                                 R"({"a":-})",
                                 R"({"a":1.})",
                                 R"({"a":1e})",
                                 R"({"a":True})",
                                 R"({"a":nul})",
                                 "{\"a\":\"\t\"}",
                                 R"({"a":"\x"})",
                                 R"({"a":"\u12g4"})",
                                 R"({"a":"\)",
                                 R"({"api)"})
        EXPECT_EQ(ScreenCoreConfig(document), "config is not valid JSON") << document;
}

TEST(ConfigScreening, FindsForbiddenKeysAtAnyDepthAndInAnyCase)
{
    for (const std::string key :
         {"api", "env", "geodata", "masterkeylog", "certificatefile", "keyfile", "masquerade", "xdrivesettings",
          "remotefolder", "script", "dssettings", "dnslog", "webhook", "fallbacks", "reverse"})
        EXPECT_EQ(ScreenCoreConfig(R"({"a":[0,{"b":{")" + key + R"(":0}}]})"), kForbidden + key);
    // The key is refused as soon as it is read, before the missing colon behind it is noticed.
    EXPECT_EQ(ScreenCoreConfig(R"({"masterKeyLOG" then nonsense)"), kForbidden + "masterkeylog");

    // The core would read both as forbidden keys: the second begins with the Kelvin sign.
    for (const auto* disguised : {R"({"\u0061pi":0})", "{\"\u212AeyFile\":0}"})
        EXPECT_EQ(ScreenCoreConfig(disguised), "config contains a key with escapes or non-Latin letters");
}

TEST(ConfigScreening, RefusesValuesThatCouldNameAFile)
{
    // "none" must match in exact case, and a repeated key has its value checked again. An empty
    // "listen" is refused although an empty "error" passes, and so is a value written with an
    // escape or inside an array.
    const std::pair<std::string, std::string> rows[] = {
        {R"({"Access":"C:\\Windows\\a.log"})", "access"},
        {R"({"access":null})", "access"},
        {R"({"error":"None"})", "error"},
        {R"({"error":"none","error":"x"})", "error"},
        {R"({"listen":""})", "listen"},
        {R"({"listen":"localhost"})", "listen"},
        {R"({"listen":"\u0031"})", "listen"},
        {R"({"listen":["::1"]})", "listen"},
    };
    for (const auto& [document, key] : rows)
        EXPECT_EQ(ScreenCoreConfig(document), kForbidden + key) << document;
}

TEST(ConfigScreening, BoundsNesting)
{
    const auto nested = [](size_t arrays, const std::string& innermost) {
        return ScreenCoreConfig(R"({"a":)" + std::string(arrays, '[') + innermost + std::string(arrays, ']') + "}");
    };
    // The outer object and 63 arrays make 64 levels. An empty object inside them still passes, but
    // one with a member does not. The quarter of a million arrays must end in the same message,
    // not in an exhausted stack.
    EXPECT_EQ(nested(63, "1"), "");
    EXPECT_EQ(nested(63, "{}"), "");
    EXPECT_EQ(nested(63, R"({"b":1})"), "config is nested too deeply");
    EXPECT_EQ(nested(250'000, ""), "config is nested too deeply");
}

}  // namespace
}  // namespace kivo::service
