// The pure readers of the cabinet's answers and of what the user types.

#include "app/account/cabinet/answer.h"
#include "app/account/client_name.h"
#include "app/account/device_reader.h"
#include "app/account/grants.h"
#include "app/account/invite_code.h"
#include "app/account/merge_offer.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// The expected texts are Russian, so the language is set before each test instead of being left to
// the machine or to an earlier test.
struct Reading : testing::Test {
    Reading() { i18n::setUiLanguage(i18n::Language::ru); }
};

// A 429 has its own text whatever the detail says. A detail that is a list gives the msg of its
// first entry, and when that entry has none, the second is not tried and the text with the status
// is used.
TEST_F(Reading, EveryAnswerButAnObjectWithStatus200HasItsText)
{
    const std::pair<CabinetAnswer, QString> cases[] = {
        {{429, R"({"detail": "Slow down"})"}, "Слишком много попыток. Подождите минуту."},
        {{200, "[]"}, "Кабинет прислал непонятный ответ"},
        {{200, ""}, "Кабинет прислал непонятный ответ"},
        {{400, R"({"detail": "No way"})"}, "No way"},
        {{422, R"({"detail": [{"msg": "first"}, {"msg": "second"}]})"}, "first"},
        {{422, R"({"detail": [{}, {"msg": "second"}]})"}, "Кабинет ответил ошибкой 422"},
        {{502, "<html>"}, "Кабинет ответил ошибкой 502"},
    };
    for (const auto& [answer, expected] : cases) {
        try {
            readCabinetAnswer(answer);
            // Reached when the reader accepts an answer it should have refused; without this line
            // such a case would pass unnoticed.
            ADD_FAILURE() << answer.body.data();
        } catch (const CabinetError& error) {
            EXPECT_EQ(error.text(), expected);
        }
    }
}

// Text is trimmed and fractions are cut off, so 7.9 gives 7. "7s" and 1e300 give the fallback of
// 60 s. The longest value is the largest 64-bit integer, which would wrap if turned into
// milliseconds, so the test just asks that it stays above a day.
TEST_F(Reading, NumbersMayBeTextsAndNoneOverflows)
{
    const Json object{{"text", " 7 "}, {"real", 7.9}, {"word", "7s"}, {"vast", 1e300}, {"long", "9223372036854775807"}};
    EXPECT_EQ(field::looseInteger(object, "text"), 7);
    EXPECT_EQ(field::looseInteger(object, "real"), 7);
    EXPECT_EQ(field::seconds(object, "word", 60s), 60s);
    EXPECT_EQ(field::seconds(object, "vast", 60s), 60s);
    EXPECT_GT(field::seconds(object, "long", 60s), 24h);
}

// Known programs get their usual spelling, and a v before the version is dropped. A version that
// is not a number (beta) or has too many parts (1.2.3.4.5) is left out while the name stays.
// Unknown names are cut to 24 characters, and text that begins with a bracket gives no name.
TEST_F(Reading, ClientsAreNamedByTheirUserAgent)
{
    const std::pair<QString, QString> cases[] = {
        {"v2rayNG/1.8.5", "v2rayNG 1.8.5"}, {"v2rayn/7", "v2rayN 7"},
        {" Happ/v3.2 (iOS)", "Happ 3.2"},   {"happ", "Happ"},
        {"FlClash X/0.9", "FlClashX 0.9"},  {"ClashMeta/1.0", "ClashMeta 1.0"},
        {"SFI/1.2.3.4.5", "sing-box"},      {"Client/beta", "Client"},
        {"Mozilla/5.0 (X11)", "Браузер"},   {QString(34, u'x'), QString(24, u'x')},
        {"(nothing first)", "none"},        {" ", "none"},
    };
    for (const auto& [agent, name] : cases)
        EXPECT_EQ(clientNameFromUserAgent(agent).value_or("none"), name);
}

// The two lists are joined by hwid after trimming. Entries that are not objects or whose hwid is
// missing, blank or "Unknown" are dropped. For a the program's system version 18 wins over 17, and
// the unknown model becomes empty; for b the country RUS is dropped, as it is not a two-letter
// code.
TEST_F(Reading, DevicesAreCleanedAndJoinedWithWhatIsKnownOfTheirPrograms)
{
    const auto programs = readAppDevices(Json::parse(R"({"devices": [7,
        {"hwid": "a", "user_agent": "Happ/3", "country": "kz", "os_version": " 18 ", "created_at": "1970-01-01T00:00:01Z"},
        {"hwid": "b", "country": "RUS", "via_vpn": true}]})"));
    const auto devices = readDevices(Json::parse(R"({"devices": [7, {}, {"hwid": "Unknown"}, {"hwid": " "},
        {"hwid": " a ", "local_name": "Mine", "device_model": "Unknown", "platform": "iOS", "os_version": "17",
         "created_at": "1970-01-01T03:00:02.000123+03:00"},
        {"hwid": "b", "os_version": "15", "created_at": "yesterday"}]})"),
                                     programs);

    // The first record is filled by position, so a field added in the middle of DeviceRecord would
    // shift its values. 03:00:02 at +03:00 is two seconds after the epoch, hence Time(2s); the
    // last value is the time from the program's entry.
    const DeviceList expected{{"a", "Mine", {}, "iOS", "18", Time(2s), "Happ 3", "KZ", false, Time(1s)},
                              {.hwid = "b", .osVersion = "15", .viaVpn = true}};
    EXPECT_EQ(devices, expected);
}

// Spaces, dashes, small letters and closing slashes do not matter, and of a link the last segment
// is read. Seven or nine characters are refused, as are O and 1.
TEST_F(Reading, ACodeMayBeTypedLooselyOrEndALink)
{
    for (const char* text : {" abcd-efgh ", "ABCD EFGH", "https://x.test/invite/abcd-efgh//"})
        EXPECT_EQ(formatPairCode(text), "ABCD-EFGH") << text;
    for (const char* text : {"", "/", "ABCD-EFG", "ABCD-EFGHJ", "ABCD-EFGO", "ABCD-EFG1"})
        EXPECT_FALSE(normalizeInviteCode(text)) << text;
}

// The expected value is the SHA-256 of "abc": the spaces, the query and the closing slash are left
// out of the hash. A link without a segment, or one that is itself a grant, has no fingerprint.
TEST_F(Reading, AFingerprintIsTheHashOfTheLinksLastSegment)
{
    EXPECT_EQ(grantFingerprintOf(" https://x.test/sub/abc/?q=1 "),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    for (const char* link : {"", "kivo-grant:abc", "https://x.test/"})
        EXPECT_FALSE(grantFingerprintOf(link)) << link;
}

// An active subscription wins over one that merely has an end date, then the later end wins, and
// then any subscription wins over none. With nothing on either side the primary account is
// suggested. The last offer writes an id as text and is not read at all.
TEST_F(Reading, AMergeSuggestsTheActiveSubscriptionAndThenTheLongerOne)
{
    const auto suggested = [](const Json& mine, const Json& other) {
        const Json offer{{"primary", {{"id", 1}, {"subscription", mine}}},
                         {"secondary", {{"id", 2}, {"subscription", other}}}};
        return MergeOffer::read(offer).suggested().id;
    };
    const Json may{{"end_date", "2025-05-01T00:00:00"}};
    const Json june{{"end_date", "2025-06-01T00:00:00"}};
    EXPECT_EQ(suggested(june, {{"status", "active"}}), 2);
    EXPECT_EQ(suggested({{"status", "active"}}, june), 1);
    EXPECT_EQ(suggested(may, june), 2);
    EXPECT_EQ(suggested(nullptr, may), 2);
    EXPECT_EQ(suggested(nullptr, nullptr), 1);
    EXPECT_THROW(MergeOffer::read({{"primary", {{"id", 1}}}, {"secondary", {{"id", "7"}}}}), UnreadableAnswerError);
}

}  // namespace
}  // namespace kivo
