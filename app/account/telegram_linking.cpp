/*
 * Links a Telegram account to the signed-in one through the bot, and merges two accounts where the
 * cabinet asks for it. A start gives the code for the status polls; a merge token from a status
 * then names the merge in cabinetMergeInfo and cabinetConfirmMerge. Changes to the link end in
 * markLinked, the one place here that saves the settings and notifies the state, so changes to the
 * stored account must be made before it runs.
 */
#include "app/account/telegram_linking.h"

#include "app/account/messenger_links.h"
#include "app/account/session_reader.h"
#include "app/base/log.h"

namespace kivo {
namespace {

// In the order of TelegramLinkState: the index is cast to the state and back, so merge, at index
// 2, must have the value 2 in the enum. A new state goes into both at the same place.
constexpr QStringView kStateNames[] = {u"wait", u"linked", u"merge", u"declined", u"failed"};

constexpr char kOnlyInCabinet[] = "Этот Telegram нельзя привязать из приложения. Привяжите его в личном кабинете";
// Kept untranslated; telegramLinkErrorText translates the one it finds.
constexpr std::pair<const char*, const char*> kFailureTexts[] = {
    {"already_linked", "Telegram уже привязан к аккаунту"},
    {"conflict", "Этот Telegram только что привязали к другому аккаунту"},
    {"telegram_admin", kOnlyInCabinet},
    {"admin", kOnlyInCabinet},
    {"blocked", "Этот Telegram заблокирован в сервисе"},
    {"account_inactive", "Аккаунт отключён"},
};

constexpr char kMergeBlocked[] =
    "Объединить пока нельзя: на одном из аккаунтов идёт временный доступ. Попробуйте позже.";

TelegramLinkStart readStart(const CabinetAnswer& answer)
{
    if (answer.status == 401)
        throw SignInExpiredError();
    const Json start = readCabinetAnswer(answer, {{{429}, "Слишком много попыток. Попробуйте через час."}});
    // The interval is held between 2 and 30 s because TelegramLinkFlow waits that long between
    // polls: 0 becomes 2 s, 120 s becomes 30 s, and a missing one is 3 s.
    return {.code = field::requiredText(start, "code"),
            .link = field::requiredLink(start, "link", messengerLinkHost()),
            .timeToLive = field::seconds(start, "expires_in", 600s),
            .interval = std::clamp<Duration>(field::seconds(start, "interval", 3s), 2s, 30s)};
}

/// For the requests that go on with a link that was started.
Json readLinkAnswer(const CabinetAnswer& answer, std::initializer_list<Refusal> refusals = {})
{
    // Once a link was started, a 404 is about that link; at the start itself it means that linking
    // through the bot is unavailable.
    if (answer.status == 404)
        throw LinkExpiredError();
    return readCabinetAnswer(answer, refusals);
}

TelegramLinkStatus readStatus(const CabinetAnswer& answer)
{
    if (answer.status == 401)
        throw SignInExpiredError();
    const Json status = readLinkAnswer(answer);
    // The pointer goes into kStateNames and not into the temporary text, so it stays valid after
    // this statement.
    const auto* name = std::ranges::find(kStateNames, QStringView(field::requiredText(status, "state")));
    if (name == std::end(kStateNames))
        throw UnreadableAnswerError();
    return {.state = TelegramLinkState(name - kStateNames),
            .mergeToken = field::nonEmptyText(status, "merge_token"),
            .reason = field::text(status, "reason")};
}

QString mergePath(const QString& mergeToken)
{
    if (const auto segment = pathSegment(mergeToken))
        return "auth/merge/" + *segment;
    throw UnreadableAnswerError();
}

}  // namespace

QString telegramLinkErrorText(const std::optional<QString>& reason)
{
    for (const auto& [known, text] : kFailureTexts) {
        // An empty reason equals none of them and falls through to the general text.
        if (reason == known)
            return i18n::tr(text);
    }
    return i18n::tr("Не удалось привязать Telegram. Попробуйте ещё раз");
}

TelegramLinking::TelegramLinking(Context context, CabinetClient& client, CabinetCalls& calls, Account& account,
                                 AccountWatch& watch)
    : context_(context), client_(client), calls_(calls), account_(account), watch_(watch)
{}

Task<std::optional<TelegramLinkStart>> TelegramLinking::startTelegramLink()
{
    const auto start = co_await cabinetStartTelegramLink();
    if (start) {
        logLine("cabinet: telegram link started");
        context_.desktop.openLinkText(start->link);
    } else {
        logLine("cabinet: telegram link through the bot is unavailable, opening the cabinet");
        watch_.watchAccountChanges();
        context_.desktop.openLinkText(cabinetPage("profile/accounts"));
    }
    co_return start;
}

Task<std::optional<TelegramLinkStart>> TelegramLinking::cabinetStartTelegramLink()
{
    auto call = co_await calls_.beginCabinetCall();
    calls_.forgetLinkAccessToken();
    const auto answer = co_await call.sendWithLinkAccessToken(CabinetRequest::post("app/telegram/link"));
    if (answer.statusIn({403, 404, 405, 503}))
        co_return std::nullopt;
    if (answer.status == 409) {
        // The cabinet knows of a link that the settings may lack, so they are brought up to date
        // before the error goes out.
        markLinked(call);
        throw TelegramAlreadyLinkedError();
    }
    co_return readStart(answer);
}

Task<TelegramLinkStatus> TelegramLinking::getTelegramLinkStatus(QString code)
{
    auto call = co_await calls_.beginCabinetCall();
    const TelegramLinkStatus status = readStatus(
        co_await call.sendWithLinkAccessToken(CabinetRequest::post("app/telegram/link/status", {{"code", code}})));
    // A wait is not logged, since polling would fill the log with it.
    if (status.state != TelegramLinkState::wait) {
        const QString reason = status.reason ? " (" + *status.reason + ')' : QString();
        logLine("cabinet: telegram link " + kStateNames[int(status.state)].toString() + reason);
    }
    if (status.state == TelegramLinkState::linked)
        markLinked(call);
    co_return status;
}

Task<MergeOffer> TelegramLinking::cabinetMergeInfo(QString mergeToken)
{
    const auto request = CabinetRequest::get(mergePath(mergeToken));
    auto call = co_await calls_.beginCabinetCall();
    co_return MergeOffer::read(readLinkAnswer(co_await call.sendWithLinkAccessToken(request)));
}

Task<> TelegramLinking::cabinetConfirmMerge(QString mergeToken, qint64 keepSubscriptionFrom)
{
    const auto request =
        CabinetRequest::post(mergePath(mergeToken), {{"keep_subscription_from", keepSubscriptionFrom}});
    auto call = co_await calls_.beginCabinetCall();
    const Json result = readLinkAnswer(co_await call.sendWithLinkAccessToken(request), {{{409}, kMergeBlocked}});
    if (!field::isTrue(result, "success"))
        throw CabinetError(i18n::tr("Не удалось объединить аккаунты"));
    logLine("cabinet: accounts merged");
    // The user has signed out meanwhile, so there is no account to write the new tokens to.
    if (!call.signedIn())
        co_return;

    // The merge stands whatever fails from here on, and its tokens are the only ones that still work.
    if (const auto token = field::nonEmptyText(result, "refresh_token"))
        call.adoptRefreshToken(*token);
    account_.clearAccountCaches();
    auto merged = co_await orNone(readSession(client_, result));
    // Asked again, as the user may have signed out while the session was being read. The new
    // session is not saved here; markLinked does that.
    if (merged && call.signedIn())
        context_.settings.account = mergeAccountSession(*merged, context_.settings.account);
    // When the link state could not be read, the account is taken as linked, since the merge went
    // through.
    markLinked(call, merged ? merged->telegramLinked.value_or(true) : true);
}

void TelegramLinking::markLinked(const CabinetCall& call, bool linked)
{
    if (!call.signedIn())
        return;
    if (context_.settings.account)
        context_.settings.account->telegramLinked = linked;
    context_.settings.save();
    context_.state.notify();
    // Runs on its own; callers do not wait for it.
    spawn(account_.refreshAccount());
}

}  // namespace kivo
