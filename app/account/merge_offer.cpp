/*
 * Reads both accounts of a merge answer into summaries and picks the one to suggest. A summary
 * needs only its id; details that are absent stay empty or take a default.
 */
#include "app/account/merge_offer.h"

#include "app/account/cabinet/answer.h"

namespace kivo {
namespace {

MergeAccountSummary parseMergeAccountSummary(const Json& account)
{
    const auto id = json::integer(json::member(account, "id"));
    if (!id)
        throw UnreadableAnswerError();
    const Json& subscription = json::member(account, "subscription");
    return {.id = *id,
            .name = field::telegramName(account),
            .email = field::trimmedText(account, "email"),
            .tariff = field::trimmedText(subscription, "tariff_name"),
            .end = field::time(subscription, "end_date"),
            .active = field::text(subscription, "status") == "active",
            .trial = field::isTrue(subscription, "is_trial"),
            .trafficLimitGb = json::number(json::member(subscription, "traffic_limit_gb")),
            .trafficUsedGb = json::number(json::member(subscription, "traffic_used_gb")),
            .deviceLimit = field::looseInteger(subscription, "device_limit"),
            .balanceKopeks = field::looseInteger(account, "balance_kopeks").value_or(0)};
}

}  // namespace

MergeOffer MergeOffer::read(const Json& answer)
{
    return {parseMergeAccountSummary(json::member(answer, "primary")),
            parseMergeAccountSummary(json::member(answer, "secondary"))};
}

const MergeAccountSummary& MergeOffer::suggested() const
{
    // The tuples compare activity first and the end date only on a tie. With both active, an end
    // in June beats one in May, and a missing end ranks below any date. On a full tie the primary
    // account wins.
    return std::tie(secondary.active, secondary.end) > std::tie(primary.active, primary.end) ? secondary : primary;
}

}  // namespace kivo
