/*
 * Turns a pair of tokens into an AccountSession with three requests in a row, and can fill its
 * gaps from an older session. The subscription comes first and is required, so its failure ends
 * the reading. The devices and the user are optional and may leave fields unset, which is what
 * mergeAccountSession looks for.
 */
#include "app/account/session_reader.h"

namespace kivo {
namespace {

constexpr int kSubscriptionTries = 3;
constexpr Duration kRetryDelay = 1s;

/// Worth more than one try: the tokens that it follows cannot be had a second time.
Task<CabinetAnswer> getSubscription(CabinetClient& client, QString accessToken)
{
    for (int attempt = 1;; ++attempt) {
        try {
            co_return co_await client.send(CabinetRequest::get("subscription"), accessToken);
        } catch (const CabinetOfflineError&) {
            if (attempt == kSubscriptionTries)
                throw;
        }
        // Waits outside the handler because co_await is not allowed inside a catch block. Three
        // tries mean at most two waits, 2 s in all.
        co_await delay(kRetryDelay);
    }
}

/// The body of a 200 answer, else null.
Task<Json> getDetails(CabinetClient& client, QString path, QString accessToken)
{
    const auto answer = co_await orNone(client.send(CabinetRequest::get(path), accessToken));
    co_return answer && answer->status == 200 ? answer->parsed() : Json();
}

void readSubscription(const Json& answer, AccountSession& session)
{
    const Json& subscription = json::member(answer, "subscription");
    if (!field::isTrue(answer, "has_subscription") || !subscription.is_object())
        throw CabinetError(i18n::tr("У этого аккаунта нет подписки. Оформите её в личном кабинете или боте."));
    const auto link = field::nonEmptyText(subscription, "subscription_url");
    if (!link)
        throw CabinetError(i18n::tr("Кабинет не отдал ссылку подписки. Скопируйте её в боте и вставьте вручную."));

    session.subscriptionUrl = *link;
    session.tariff = field::nonEmptyText(subscription, "tariff_name");
    if (!session.tariff && field::isTrue(subscription, "is_trial"))
        session.tariff = i18n::tr("Пробный");
    session.deviceLimit = field::looseInteger(subscription, "device_limit");
    session.subscriptionId = field::looseInteger(subscription, "id");
    session.renewTariff = field::isTrue(subscription, "requires_tariff_selection");
}

void readDeviceCount(const Json& answer, AccountSession& session)
{
    const Json& list = answer.is_array() ? answer : json::member(answer, "devices");
    // The total wins over the length of the list: with a total of 3 and two devices listed, 3 is
    // stored.
    session.devicesUsed = field::looseInteger(answer, "total");
    if (!session.devicesUsed && list.is_array())
        session.devicesUsed = qint64(list.size());
    // Replaces the limit from the subscription, so this must run after readSubscription.
    if (const auto limit = field::looseInteger(answer, "device_limit"))
        session.deviceLimit = limit;
}

void readContacts(const Json& user, AccountSession& session)
{
    // Leaves both emailVerified and telegramLinked unset, which mergeAccountSession takes to mean
    // that the user was not read.
    if (!user.is_object())
        return;
    const auto email = field::nonEmptyText(user, "email");
    // An address that is not verified goes to pendingEmail, and no address counts as not verified.
    session.emailVerified = email && field::isTrue(user, "email_verified");
    (*session.emailVerified ? session.email : session.pendingEmail) = email;
    session.telegramLinked = !json::member(user, "telegram_id").is_null();
    if (*session.telegramLinked)
        session.telegramName = field::telegramName(user);
}

}  // namespace

Task<AccountSession> readSession(CabinetClient& client, Json tokens)
{
    const QString accessToken = field::requiredText(tokens, "access_token");
    AccountSession session{.refreshToken = field::requiredText(tokens, "refresh_token")};
    readSubscription(readCabinetAnswer(co_await getSubscription(client, accessToken)), session);
    readDeviceCount(co_await getDetails(client, "subscription/devices", accessToken), session);
    readContacts(co_await getDetails(client, "auth/me", accessToken), session);
    co_return session;
}

AccountSession mergeAccountSession(AccountSession fresh, const std::optional<AccountSession>& old)
{
    if (!old)
        return fresh;
    // The five contact fields are taken over together or not at all. Once the user has been read,
    // an empty e-mail is news; filling it from the old session would bring back an address that
    // the account no longer has.
    if (!fresh.emailVerified.has_value() && !fresh.telegramLinked.has_value()) {
        fresh.emailVerified = old->emailVerified;
        fresh.pendingEmail = old->pendingEmail;
        fresh.email = old->email;
        fresh.telegramLinked = old->telegramLinked;
        fresh.telegramName = old->telegramName;
    }
    if (!fresh.deviceLimit)
        fresh.deviceLimit = old->deviceLimit;
    if (!fresh.devicesUsed)
        fresh.devicesUsed = old->devicesUsed;
    return fresh;
}

}  // namespace kivo
