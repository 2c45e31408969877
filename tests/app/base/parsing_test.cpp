/*
 * Checks the parsers for text from outside: codecs, addresses, URLs and JSON. Most tests pair
 * refused inputs with accepted ones and compare the exact result, because the parsers must refuse
 * malformed input and not repair it. The JSON tests also tie `fits`, `trim`, `parse` and
 * `parseItemByItem` to the same bounds on depth and member count.
 */
#include "app/base/codecs.h"
#include "app/base/ip_address.h"
#include "app/base/json.h"
#include "app/base/url.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(Codecs, RefuseWhatQtWouldGuessAt)
{
    // Padding is required here, so "-_8" fails while "-_8=" below passes. `decodeBase64Text` also
    // takes unpadded text, but not surplus padding as in "0Y8==".
    for (const QString text : {"QQ=", "Q", "QQ==QQ==", "Q Q=", "QUJD\n", "QUJД", "====", "-_8"})
        EXPECT_EQ(decodeBase64(text), std::nullopt) << qPrintable(text);
    for (const QString text : {"Q", "0Y8=="})
        EXPECT_EQ(decodeBase64Text(text), std::nullopt) << qPrintable(text);
    // "%FF" and "%D0" are well-formed escapes; they fail because the decoded bytes are not UTF-8.
    for (const QString text : {"%", "a%4", "%zz", "%FF", "%D0"})
        EXPECT_EQ(percentDecode(text), std::nullopt) << qPrintable(text);
    // The last number is 2^63, one more than a signed 64-bit integer holds.
    for (const QString text : {"", "+8", " 8", "8.0", "٨", "9223372036854775808"})
        EXPECT_EQ(parseInteger(text), std::nullopt) << qPrintable(text);
    // An overlong form of NUL, an encoded surrogate and a character cut off after its first byte.
    for (const char* bytes : {"\xC0\x80", "\xED\xA0\x80", "abc\xD0"})
        EXPECT_EQ(decodeUtf8(QByteArray(bytes)), std::nullopt);

    EXPECT_EQ(decodeBase64(u"-_8="), QByteArray("\xFB\xFF"));
    EXPECT_EQ(decodeBase64(u"+/8="), QByteArray("\xFB\xFF"));
    EXPECT_EQ(decodeBase64Text(u"0Y8"), "я");
    EXPECT_EQ(decodeBase64Text(u"0Y8="), "я");
    // A plus sign stays a plus here; only `formDecode` turns it into a space.
    EXPECT_EQ(percentDecode(u"a+%D1%8F я"), "a+я я");
    EXPECT_EQ(formDecode(u"a+%2B"), "a +");
}

TEST(IpAddress, TakesOnlyFullFormsAndWritesThemCanonically)
{
    // "1:2:3:4::5:6:7:8" already has eight groups, leaving none for "::" to stand for. Short and
    // zero-led IPv4 forms are refused because other readers take them for different addresses.
    for (const QString text : {"", "443", "10.1", "1.2.3.256", "01.2.3.4", "1.2.3.-0", "1.2.3.4.", "[::1]", "1::2::3",
                               "fe80::1%eth0", "1:2:3:4:5:6:7", "1:2:3:4::5:6:7:8", "1.2.3.4::", ":::", "12345::"})
        EXPECT_FALSE(IpAddress::parse(text)) << qPrintable(text);

    // The longest run of zero groups is shortened, here three groups over two, and a single zero
    // group stays written out. A mapped address comes out in hex groups: 1.2 becomes 102.
    const std::pair<QString, QString> forms[] = {{"203.0.113.5", "203.0.113.5"},
                                                 {"::", "::"},
                                                 {"2001:DB8:0:0:1:0:0:0", "2001:db8:0:0:1::"},
                                                 {"1:0:2:3:4:5:6:7", "1:0:2:3:4:5:6:7"},
                                                 {"::ffff:1.2.3.4", "::ffff:102:304"}};
    for (const auto& [text, canonical] : forms)
        EXPECT_EQ(IpAddress::parse(text).value().toString(), canonical);
}

TEST(IpNetwork, MatchesByPrefixWithinOneFamily)
{
    const auto contains = [](QStringView network, QStringView address) {
        return IpNetwork::parse(network).value().contains(IpAddress::parse(address).value());
    };
    // A /15 fixes the first 15 bits, so it covers 198.18 and 198.19 but not 198.20.
    EXPECT_TRUE(contains(u"198.18.0.0/15", u"198.19.255.1"));
    EXPECT_FALSE(contains(u"198.18.0.0/15", u"198.20.0.0"));
    EXPECT_TRUE(contains(u"fc00::/7", u"fd12::1"));
    EXPECT_FALSE(contains(u"0.0.0.0/0", u"::1"));
    EXPECT_TRUE(contains(u"::ffff:1.2.3.0/24", u"1.2.3.9"));  // The core reads a mapped address as IPv4.
    EXPECT_FALSE(contains(u"::ffff:1.2.3.0/24", u"1.2.4.9"));
    // The prefix of a mapped network counts IPv4 bits, so /96 and /33 are out of range there, just
    // as /33 is for 10.0.0.0.
    for (const QString text :
         {"10.0.0.0/+8", "10.0.0.0/33", "10.0.0.0/", "10.1/8", "::ffff:0:0/96", "::ffff:1.2.3.4/33"})
        EXPECT_FALSE(IpNetwork::parse(text)) << qPrintable(text);
}

TEST(Url, KeepsEveryPartAsWritten)
{
    const Url url = Url::of("VLESS://a:b%40c@[2001:DB8::1]:8443/p%2Fq?x=1+2&y&x=%D1%8F#Имя #1");
    // Only scheme and host are put in lower case. Escapes stay undecoded, and the fragment runs
    // from the first "#" to the end, including the second one.
    EXPECT_EQ(url, (Url{"vless", "a:b%40c", "2001:db8::1", 8443, "/p%2Fq", "x=1+2&y&x=%D1%8F", "Имя #1"}));
    EXPECT_EQ(url.authority(), "[2001:db8::1]:8443");
    // Values are decoded only at this point, and the last of two equal names wins: "1+2" gives way
    // to "я".
    EXPECT_EQ(url.queryItems(), (QMap<QString, QString>{{"x", "я"}, {"y", ""}}));
    EXPECT_EQ(Url::of("https://xn--e1afmkfd.0x7f.1").toString(), "https://xn--e1afmkfd.0x7f.1");
    // Line breaks are escaped, so the target cannot spill into a header line, while the existing
    // "%41" is not escaped twice.
    EXPECT_EQ(Url::of("https://h/a b\r\nX: я?%41").requestTarget(), "/a%20b%0D%0AX:%20%D1%8F?%41");

    for (const QString text : {"host.test/a", "https://h:65536/", "https://h:+1/", "https://a b/", "https://[h]/",
                               "https://evil.test\\@good.test/", "1http://h/"})
        EXPECT_FALSE(Url::parse(text)) << qPrintable(text);
}

TEST(Url, ResolvesReferences)
{
    // Surplus ".." steps stop at the root, and an empty reference keeps the base's query, which
    // "g" drops.
    const std::pair<QString, QString> rows[] = {{"g", "https://h/b/c/g"},         {"../../../g", "https://h/g"},
                                                {"..", "https://h/b/"},           {"/g?y", "https://h/g?y"},
                                                {"//other/g", "https://other/g"}, {"", "https://h/b/c/d?q"},
                                                {"http://x/", "http://x/"}};
    for (const auto& [reference, expected] : rows)
        EXPECT_EQ(Url::of("https://h/b/c/d?q").resolved(reference).value().toString(), expected);
}

TEST(Json, KeepsOrderAndKindsAndBoundsHostileInput)
{
    // The brackets inside the string must not count as nesting, and 1.0 must stay distinct from an
    // integer when encoded again.
    const QByteArray text = R"({"z":1,"a":1.0,"t":"я\"[[["})";
    const Json value = json::parse(text).value();
    EXPECT_EQ(json::encode(value), text);
    EXPECT_EQ(json::integer(json::member(value, "z")), 1);
    EXPECT_EQ(json::integer(json::member(value, "a")), std::nullopt);
    EXPECT_EQ(json::encode(Json{{"list", QStringList{"a", "б"}}, {"text", QString("в")}}),
              R"({"list":["a","б"],"text":"в"})");

    QByteArray crowded = "{";
    for (int i = 0; i < 30'000; ++i)
        crowded += '"' + QByteArray::number(i) + "\":0,";
    // In turn: too deep, too many members, invalid UTF-8, bytes after the end, and nothing at all.
    for (const QByteArray& bad : {QByteArray(100'000, '[') + QByteArray(100'000, ']'), crowded + "\"\":0}",
                                  QByteArray("\"\xFF\""), QByteArray("{}\0x", 4), QByteArray()})
        EXPECT_FALSE(json::parse(bad).has_value());
}

/// A value with `levels` lists and objects nested inside one another, the innermost holding `members` members.
Json nested(std::size_t levels, int members = 1)
{
    Json::object_t innermost;
    for (int n = 0; n < members; ++n)
        innermost.emplace_back(std::to_string(n), n);
    Json value = std::move(innermost);
    // Odd levels wrap in a list, even ones in an object under "x". `nested(3)` is therefore {"x":
    // [innermost]}, which is why the crowded test below reads `crowded["x"][0]`.
    for (std::size_t level = 1; level < levels; ++level)
        value = level % 2 ? Json::array({std::move(value)}) : Json{{"x", std::move(value)}};
    return value;
}

TEST(Json, WhatIsTrimmedToTheBoundsIsReadBackWithEverythingElse)
{
    struct Row {
        Json value;
        qsizetype left;
    };
    // `left` is the number of places cut. In the last row the outer list uses one level, so
    // `kMaxDepth - 1` just fits, and the overdeep item counts once however much lies beneath the
    // cut.
    const Row rows[] = {
        {nested(json::kMaxDepth), 0},
        {nested(json::kMaxDepth + 1), 1},
        {Json::array({1, nested(json::kMaxDepth + 5), nested(json::kMaxDepth - 1), "a"}), 1},
    };
    for (const auto& [original, left] : rows) {
        EXPECT_EQ(json::fits(original), json::parse(json::encode(original)).has_value()) << left;
        EXPECT_EQ(json::fits(original), left == 0);
        Json trimmed = original;
        EXPECT_EQ(json::trim(trimmed), left);
        EXPECT_EQ(json::parse(json::encode(trimmed)), trimmed) << left;
        if (left == 0)
            EXPECT_EQ(trimmed, original);
    }
    Json list = rows[2].value;
    json::trim(list);
    // The other items keep their indexes, so trimming does not remove the overdeep item's place in
    // the list.
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[2], nested(json::kMaxDepth - 1));
    EXPECT_EQ(list[3], "a");
    // The second argument counts levels already in use: at the limit not even an empty list fits.
    EXPECT_FALSE(json::fits(Json::array(), json::kMaxDepth));

    // Reading 20,000 members back takes long under the sanitizers; the reader's own test covers that bound.
    EXPECT_TRUE(json::fits(nested(3, json::kMaxMembers)));
    Json crowded = nested(3, json::kMaxMembers + 2);
    EXPECT_FALSE(json::fits(crowded));
    EXPECT_EQ(json::trim(crowded), 2);
    const Json& members = crowded["x"][0];
    EXPECT_EQ(members.size(), json::kMaxMembers);
    EXPECT_EQ(members.back(), json::kMaxMembers - 1) << "the first members are kept";
}

TEST(Json, AnItemPastTheBoundsCostsOnlyItselfWhenReadItemByItem)
{
    QByteArray crowded = "{";
    // The `<=` makes one member too many.
    for (int n = 0; n <= json::kMaxMembers; ++n)
        crowded += (n ? ",\"" : "\"") + QByteArray::number(n) + "\":0";
    crowded += '}';
    const QByteArray deep = QByteArray(json::kMaxDepth, '[') + QByteArray(json::kMaxDepth, ']');
    const QByteArray text = R"({"s": "[,", "a": [1, )" + crowded + R"(, {"t": "x,]\"{"}, )" + deep + R"(, [2]],
                                "n": {"b": [3]}, "e": [], "z": [)" +
                            crowded + "]}";
    QString problem;
    EXPECT_FALSE(json::parse(text));
    // The crowded object and the deep list vanish from their lists without setting `problem`.
    // Brackets and commas inside strings must not mislead the split into items.
    EXPECT_EQ(json::parseItemByItem(text, &problem),
              Json::parse(R"({"s": "[,", "a": [1, {"t": "x,]\"{"}, [2]], "n": {"b": [3]}, "e": [], "z": []})"));
    EXPECT_TRUE(problem.isEmpty());

    const Json good = Json::parse(R"({"a": [1, {"b": [2, "]"]}], "c": 3})");
    EXPECT_EQ(json::parseItemByItem(json::encode(good)), good);
    // Only lists directly under the top-level object are read item by item. An oversized value in
    // a top-level list, as a plain member or in a list further down still fails the whole text, as
    // does a text cut short.
    for (const QByteArray& bad : {QByteArray("{\"a\": [1,"), "[" + crowded + "]", "{\"n\": " + crowded + "}",
                                  "{\"n\": {\"a\": [" + crowded + "]}}"}) {
        EXPECT_FALSE(json::parseItemByItem(bad, &problem)) << bad.left(30).toStdString();
        EXPECT_FALSE(problem.isEmpty());
    }
}

}  // namespace
}  // namespace kivo
