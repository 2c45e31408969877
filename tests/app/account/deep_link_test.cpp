/*
 * Sends a table of links through three matchers and the subscription parser and compares what
 * comes out, one row at a time. meaningOf folds the four possible results into one string, and
 * withHost puts the configured host into both the link and its expected meaning, so the table
 * holds for whichever host the profile names.
 */
#include "app/account/deep_link.h"
#include "common/operator_profile.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

QString withHost(QString text)
{
    return text.replace("HOST", operator_profile::kSubscriptionHost);
}

// The first reader that accepts a link decides, so a link taken by two of them would show just the
// earlier meaning. "nothing" means that all four turned it down.
QString meaningOf(const QString& link)
{
    if (matchOpenLink(link))
        return "open";
    if (const auto code = matchPairLink(link))
        return "pair " + *code;
    if (const auto code = matchInviteLink(link))
        return "invite " + *code;
    return parseSubscriptionLink(link).value_or("nothing");
}

TEST(DeepLink, EachFormIsReadAndNothingForeignPasses)
{
    // Pair codes lose their dash and gain capitals: abcd-efgh becomes ABCDEFGH. An address after
    // add/ keeps its own escapes, as in a=%2F, while one in a url parameter is decoded and ends at
    // the next &.
    const std::pair<const char*, const char*> rows[] = {
        {" KIVO://OPEN/ ", "open"},
        {"kivo:open", "open"},
        {"kivo://opened", "nothing"},
        {"kivo://Pair/abcd-efgh/", "pair ABCDEFGH"},
        {"kivo:invite/ABCDEFGH", "invite ABCDEFGH"},
        {"kivo://invite/ABCD-EFG0", "nothing"},
        {"kivo://pair/", "nothing"},
        {"kivo://add/https://HOST/Token?a=%2F&b", "https://HOST/Token?a=%2F&b"},
        {"kivo://add?url=https%3A%2F%2FHOST%2FToken&name=x", "https://HOST/Token"},
        {"kivo://import/?URL=HTTPS%3a//HOST/Token", "https://HOST/Token"},
        {"kivo://install-config?url=http://HOST/Token", "https://HOST/Token"},
        {"kivo://https//HOST/Token", "https://HOST/Token"},
        {"kivo:sub/HOST%2FToken", "https://HOST/Token"},
        {"kivo://HOST/Token", "https://HOST/Token"},
        {"kivo://add/https:HOST/Token", "nothing"},
        {"kivo://add?url=https%3A%2F%2FHOST%2F%zz", "nothing"},
        {"kivo://add/https://HOST.evil.test/Token", "nothing"},
        {"kivo://add/https://HOST@evil.test/Token", "nothing"},
        {"kivo://add/kivo-grant:secret", "nothing"},
        {"kivo://add/", "nothing"},
        {"https://HOST/Token", "nothing"},
    };
    for (const auto& [link, meaning] : rows)
        EXPECT_EQ(meaningOf(withHost(link)), withHost(meaning)) << link;
}

}  // namespace
}  // namespace kivo
