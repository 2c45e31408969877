/*
 * Fetches invites and referral data from the cabinet. An invite is requested anew on every call,
 * while the referral link and terms go through one shared helper that fills a cache for each. The
 * account's signal empties both caches, so one account's data is not shown for the next.
 */
#include "app/account/invites.h"

#include "app/base/log.h"

namespace kivo {
namespace {

std::optional<QString> readReferralLink(const Json& answer)
{
    // The first key holding an https link wins, so the bot link serves only when the other is
    // absent or unusable.
    for (const char* key : {"referral_link", "bot_referral_link"}) {
        if (const auto link = field::text(answer, key); link && link->startsWith(u"https://"))
            return link;
    }
    return std::nullopt;
}

std::optional<ReferralTerms> readReferralTerms(const Json& answer)
{
    const auto kopeks = field::looseInteger(answer, "inviter_bonus_kopeks");
    const auto commission = field::looseInteger(answer, "commission_percent");
    if (field::isFalse(answer, "is_enabled") || !kopeks || !commission)
        return std::nullopt;
    // Integer division drops odd kopeks: 15050 becomes 150 roubles.
    return ReferralTerms{*kopeks / 100, *commission};
}

}  // namespace

Invites::Invites(CabinetCalls& calls, Account& account) : calls_(calls)
{
    connect(&account, &Account::cachesCleared, this, [this] {
        referralLinkCache_.reset();
        referralTermsCache_.reset();
    });
}

template <typename T>
Task<std::optional<T>> Invites::getOnce(std::optional<T>& cache, QString path, std::optional<T> (*read)(const Json&))
{
    if (cache)
        co_return std::as_const(cache);
    auto call = co_await calls_.beginCabinetCall();
    const auto value = read(readCabinetAnswer(co_await call.send(CabinetRequest::get(path))));
    // An answer whose call is no longer current still reaches its caller but is not kept. An empty
    // value leaves the cache empty too, so the next call asks again.
    if (call.current())
        cache = value;
    co_return value;
}

Task<Invite> Invites::cabinetCreateInvite()
{
    const auto answer = co_await calls_.runCabinetCall(CabinetRequest::post("app/invite"));
    const Json invite = readCabinetAnswer(answer, {{{429}, "Вы можете создать не более 10 приглашений в час"}});
    co_return Invite{field::requiredText(invite, "code"), field::requiredText(invite, "link"),
                     field::seconds(invite, "expires_in", 900s)};
}

Task<std::optional<QString>> Invites::referralLink()
{
    return getOnce(referralLinkCache_, "referral", readReferralLink);
}

Task<std::optional<ReferralTerms>> Invites::referralTerms()
{
    try {
        co_return co_await getOnce(referralTermsCache_, "referral/terms", readReferralTerms);
    } catch (const CabinetError& error) {
        logLine("cabinet: referral terms failed: " + error.text());
        co_return std::nullopt;
    }
}

}  // namespace kivo
