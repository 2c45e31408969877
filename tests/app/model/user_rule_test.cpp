#include "app/model/user_rule.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(UserRule, SitesAreStoredBare)
{
    const std::pair<const char*, const char*> kCases[] = {
        {" HTTPS://WWW.Example.com/a/b ", "example.com"},
        {"*.example.com", "example.com"},
        {"Пример.РФ", "пример.рф"},
        {"GeoSite:YouTube", "geosite:youtube"},
    };
    for (const auto& [typed, stored] : kCases)
        EXPECT_EQ(normalizeUserRuleValue(typed, false), stored);
    for (const QString& typed :
         QStringList{"", "localhost", "a b.com", "a.com:80", "geoip:private", QString(60, u'я') + ".ru", "203.0.113.5",
                     "http://203.0.113.5/", "www.203.0.113.5", "203.0.113.0/24", "2001:db8::1"})
        EXPECT_FALSE(normalizeUserRuleValue(typed, false)) << typed.toStdString();
}

TEST(UserRule, AddressesAreStrict)
{
    for (const char* typed : {"10.0.0.1", "10.0.0.0/8", "2001:db8::/32", "geoip:!ru", "::ffff:1.2.3.4/24"})
        EXPECT_EQ(normalizeUserRuleValue(typed, true), typed);
    for (const char* typed : {"10.1", "443", "10.0.0.0/+8", "10.0.0.0/33", "10.0.0.0/8/8", "256.0.0.1",
                              "geosite:youtube", "::ffff:0:0/96", "::ffff:1.2.3.4/120"})
        EXPECT_FALSE(normalizeUserRuleValue(typed, true)) << typed;
}

TEST(UserRule, StoredFormIsCheckedAgain)
{
    const auto reread = [](const char* stored) {
        const auto rule = userRuleFromJson(Json::parse(stored));
        return rule ? rule->toJson().dump() : "refused";
    };
    const char* whole = R"({"ip":true,"value":"10.0.0.0/8","action":"proxy","server":"h:1"})";
    EXPECT_EQ(reread(whole), whole);
    EXPECT_EQ(reread(R"({"value":"WWW.A.com","action":"block","server":"h:1"})"),
              R"({"value":"a.com","action":"block"})");
    EXPECT_EQ(reread(R"({"value":"a.com","action":"proxy","server":""})"), R"({"value":"a.com","action":"proxy"})");
    for (const char* stored :
         {R"({"value":"a.com","action":"drop"})", R"({"ip":true,"value":"a.com","action":"direct"})",
          R"({"value":"http://203.0.113.5/","action":"block"})",
          R"({"ip":true,"value":"::ffff:0:0/96","action":"block"})", "5"})
        EXPECT_EQ(reread(stored), "refused") << stored;
}

}  // namespace
}  // namespace kivo
