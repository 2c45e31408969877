/*
 * Checks which subscription links are accepted and how the server's answer becomes servers, notes,
 * account figures or an error. The helpers build a body and headers, pass them to the reader and
 * turn a thrown error into text, so that most cases fit in tables. Refusal headers, notes and the
 * status can contradict each other, and the cases fix which of them wins.
 */
#include "app/base/codecs.h"
#include "app/servers/subscription_answer.h"
#include "app/servers/subscription_link.h"
#include "tests/fakes/servers/test_servers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Headers = QMap<QString, QString>;

const QString kServer = "vless://id@a.test:443#A\n";
const Headers kLimitReached{{"x-hwid-max-devices-reached", "true"}};

// A placeholder entry whose name carries the message. Encoding keeps spaces and Cyrillic letters
// intact in the link, and the line break lets entries be joined into one body.
QString note(const QString& text)
{
    return "vless://id@0.0.0.0:1#" + percentEncode(text) + '\n';
}

SubscriptionResult read(const QString& body, const Headers& headers = {}, int status = 200)
{
    // An absent header gives nullopt, which differs from a header present with an empty value.
    const auto header = [&](const char* name) {
        return headers.contains(name) ? std::optional(headers[name]) : std::nullopt;
    };
    return readSubscriptionAnswer(body, header, status);
}

// Catching by reference keeps the thrown type, so the text can tell a DeviceLimitError from a
// plain SubscriptionError. Any other exception passes through and fails the test.
template <typename Call>
QString errorOf(Call call)
try {
    call();
    return "no error";
} catch (const SubscriptionError& error) {
    return errorType(error) + ": " + error.text();
}

TEST(SubscriptionLink, OnlyHttpsLinksOfTheOperatorPass)
{
    // In the last two links the expected host is only the user part before the @ or the beginning
    // of a longer host name, so comparing the start of the text would not be enough.
    const std::pair<const char*, const char*> cases[] = {
        {" https://SUB.Kivo.test/token?a=1#name\n", "no error"},
        {"http://sub.kivo.test/token", "нужен https://…"},
        {"sub.kivo.test/token", "нужен https://…"},
        {"https://other.test/token", "должна начинаться с https://sub.kivo.test/"},
        {"https://sub.kivo.test@other.test/token", "должна начинаться"},
        {"https://sub.kivo.test.other.test/token", "должна начинаться"},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_TRUE(errorOf([&] { checkSubscriptionLink(link); }).contains(expected)) << link;
}

TEST(SubscriptionLink, ErrorTextsHoldNoFormOfThePathOrQuery)
{
    const Url link = Url::of("https://sub.kivo.test/ключ//?k=тайна");
    const Url json = jsonAddressOf(link);
    // The text holds the address twice, whole and as a request target. Both must lose the path and
    // the query value, while the host and the added /json may stay.
    EXPECT_EQ(shortNetworkError(Error(json.toString() + ' ' + json.requestTarget()), link),
              "https://sub.kivo.test/…/json?… /…/json?…");
}

TEST(SubscriptionAnswer, RefusalsComeBeforeTheStatusUnlessNotesExplainThem)
{
    // A blank note explains nothing, so the third case is still refused by its header. In the
    // fifth a real note sets the header aside, and then the status 403 is reported. The header
    // counts only as exactly "true".
    const std::tuple<QString, Headers, int, const char*> cases[] = {
        {"", kLimitReached, 403, "DeviceLimitError: Достигнут лимит устройств"},
        {kServer, kLimitReached, 200, "DeviceLimitError"},
        {kServer + note(" "), kLimitReached, 200, "DeviceLimitError"},
        {kServer, {{"x-hwid-not-supported", "true"}}, 403, "SubscriptionError: Сервер не принял идентификатор"},
        {note("Limit"), kLimitReached, 403, "SubscriptionError: Сервер подписки ответил 403"},
        {"trojan://id@a.test:443", {}, 200, "SubscriptionError: В подписке нет серверов"},
        {kServer, {{"x-hwid-max-devices-reached", "True"}}, 200, "no error"},
    };
    for (const auto& [body, headers, status, expected] : cases)
        EXPECT_TRUE(errorOf([&] { read(body, headers, status); }).startsWith(expected)) << expected;
}

TEST(SubscriptionAnswer, PlaceholdersBecomeNotesThatMayTellOfTheDeviceLimit)
{
    const SubscriptionResult result = read(note(" Hello ") + kServer, kLimitReached);
    EXPECT_EQ(result.notes, QStringList{"Hello"});
    EXPECT_EQ(namesOf(result.servers), "A");
    EXPECT_TRUE(result.deviceLimit);

    // Without the header the wording of a note decides, in either language and letter case.
    EXPECT_TRUE(read(note("Превышение ЛИМИТА устройств")).deviceLimit);
    EXPECT_TRUE(read(note("DEVICE LIMIT")).deviceLimit);
    EXPECT_FALSE(read(note("Expired")).deviceLimit);
    // The same words beside a real server are mere information.
    EXPECT_FALSE(read(note("Device limit: 5") + kServer).deviceLimit);
}

TEST(SubscriptionAnswer, HeadersGiveTheAccountFiguresThatMakeSense)
{
    const char* user = "subscription-userinfo";
    // In the first case used is 1 + 2 = 3, and the zeros for total and expire count as not given.
    // In the second the later total wins, and the malformed upload and download leave used unset.
    // The third has a sum beyond 64 bits, which is dropped instead of wrapping round. An interval
    // of 168 hours passes, 169 and 0 do not.
    const std::tuple<const char*, const char*, SubscriptionInfo> cases[] = {
        {user, "upload=1; download = 2;total=0; expire=0", {.used = 3}},
        {user, "total=5; total=10; upload=1=2; download=x; expire=7", {.total = 10, .expiry = timeFromEpoch(7000)}},
        {user, "upload=9223372036854775807; download=1; expire=8640000000001", {}},
        {user, "upload=-5", {}},
        {"subscription-refill-date", " 9 ", {.refillDate = timeFromEpoch(9000)}},
        {"profile-update-interval", "168", {.updateInterval = 168h}},
        {"profile-update-interval", "169", {}},
        {"profile-update-interval", "0", {}},
        {"announce", "base64:INCU0LAg", {.announce = "Да"}},
        {"announce", "base64:/w", {}},
        {"announce", "  ", {}},
    };
    for (const auto& [name, value, expected] : cases)
        EXPECT_TRUE(read(kServer, {{name, value}}).info == expected) << name << ": " << value;
}

}  // namespace
}  // namespace kivo
