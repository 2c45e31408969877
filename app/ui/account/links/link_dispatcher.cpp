/*
 * Takes links from outside and turns them into sign-ins on a TV, redeemed invites or a new
 * subscription. A link first passes the checks for repeats and for loaded settings, then runs as a
 * coroutine of its own that picks the handler by the link's form. Links that differ can be in
 * progress at the same time, while the same one can't. Errors end in a log line that has the link
 * cut out, and failures to connect a subscription are shown to the user.
 */
#include "app/ui/account/links/link_dispatcher.h"

#include "app/account/deep_link.h"
#include "app/base/log.h"
#include "app/core/i18n.h"
#include "app/servers/subscription_link.h"
#include "app/ui/account/tv/tv_sign_in_dialog.h"
#include "app/ui/kit/dialogs.h"

namespace kivo::ui {
namespace {

constexpr Duration kRepeatGuard = 3s;

/// The error's text without the link and what it carries, which the text could quote.
QString errorWithoutLink(const std::exception& error, const QString& link)
{
    // A subscription link holds an address of its own that an error could quote without the rest,
    // so it is extracted here and removed along with the whole link and the codes.
    const auto subscription = parseSubscriptionLink(link);
    const auto address = subscription ? Url::parse(*subscription) : std::nullopt;
    QString text = address ? shortNetworkError(error, *address) : errorText(error);
    // The whole link comes first, so a full quote shrinks to one ellipsis before its parts are
    // looked for. Empty values are skipped because replacing an empty string would put an ellipsis
    // between all the characters.
    for (const auto& secret : {std::optional(link), subscription, matchPairLink(link), matchInviteLink(link)}) {
        if (secret && !secret->isEmpty())
            text.replace(*secret, "…", Qt::CaseInsensitive);
    }
    return text;
}

}  // namespace

LinkDispatcher::LinkDispatcher(AppController& controller) : controller_(controller)
{
    QObject::connect(&controller.state, &AppState::changed, this, &LinkDispatcher::replayPendingLink);
}

void LinkDispatcher::openLink(const QString& link)
{
    if (matchOpenLink(link) || linksInProgress_.contains(link))
        return;
    // A second link that arrives before the settings overwrites the first, so one link at most is
    // replayed.
    if (!controller_.state.settingsLoaded()) {
        pendingLink_ = link;
        return;
    }
    // Catches the same link delivered twice even if the first was handled at once. A repeat after
    // 2 seconds is dropped, one after 4 seconds runs again. Dropped repeats don't restart the
    // clock.
    if (link == lastLink_ && sinceLastLink_.elapsed() < kRepeatGuard)
        return;

    lastLink_ = link;
    sinceLastLink_ = {};
    spawn(handleLink(link));
}

// Runs on every change of the state, so the held link is taken out as the timer starts. Later
// changes find nothing and can't open it twice.
void LinkDispatcher::replayPendingLink()
{
    // In a turn of its own, once the start-up has gone on and the window has its content.
    if (pendingLink_ && controller_.state.settingsLoaded())
        replay_.startOnce(0ms, [this, link = *std::exchange(pendingLink_, {})] { openLink(link); });
}

// Takes the link by value, since the coroutine goes on after openLink() has returned and its
// reference may no longer be valid.
Task<> LinkDispatcher::handleLink(QString link)
{
    linksInProgress_.insert(link);
    try {
        co_await whileAlive(this, dispatch(link));
    } catch (const std::exception& error) {
        logLine("link: failed to open: " + errorWithoutLink(error, link));
    }
    // Placed after the handler so that it is reached on failure too. Otherwise a link that failed
    // once would be ignored from then on.
    linksInProgress_.remove(link);
}

Task<> LinkDispatcher::dispatch(QString link)
{
    if (const auto code = matchPairLink(link))
        co_await pairTv(*code);
    else if (const auto invitation = matchInviteLink(link))
        co_await acceptInvite(*invitation);
    else if (const auto url = parseSubscriptionLink(link))
        co_await addSubscription(*url);
    else
        co_await showMessageDialog("Ссылка не подошла"_tr, "В ней нет ссылки подписки KivoVPN."_tr);
}

Task<> LinkDispatcher::pairTv(QString code)
{
    // The sign-in is confirmed from an account. Without one the code isn't kept, and the user has
    // to open the link again.
    if (controller_.settings.signedIn())
        co_return co_await showTvSignInDialog(controller_, code);

    co_await showMessageDialog("Вход на телевизоре"_tr, "Подтвердить вход на телевизоре можно из аккаунта: войдите в "
                                                        "него в этом приложении и откройте ссылку ещё раз."_tr);
}

Task<> LinkDispatcher::acceptInvite(QString code)
{
    // The invite is looked up before it is redeemed, so the decision below is made while it is
    // still unspent.
    const auto fingerprint = co_await whileAlive(this, controller_.grants.resolveInviteCode(code));
    if (!co_await whileAlive(this, needsRedeeming(fingerprint)))
        co_return;
    if (!co_await whileAlive(this, controller_.grants.redeemInvite(code, fingerprint)))
        co_await reportFailure();
}

/// An invite to the subscription in use is not spent, unless the server has forgotten this computer's access.
Task<bool> LinkDispatcher::needsRedeeming(std::optional<QString> fingerprint)
{
    const Settings& settings = controller_.settings;
    if (!settings.subscriptionUrl)
        co_return true;
    // An invite that can't be identified is treated like one to another subscription, so the user
    // is asked before anything is replaced.
    if (!fingerprint || fingerprint != controller_.grants.grantFingerprint())
        co_return co_await confirmReplacement();

    // The invite is to the subscription in use and the access is not known to be lost. The refresh
    // checks that with the server, and the message tells the user that nothing has to change.
    if (!settings.grantUnknown) {
        auto refresh = controller_.servers.subscription.refreshSubscription({.force = true});
        co_await showMessageDialog("Подписка уже добавлена"_tr,
                                   "Эта подписка уже есть в приложении, менять ничего не нужно."_tr);
        co_await whileAlive(this, std::move(refresh));
    }
    // Read again because the refresh can have changed it. If the access turns out to be forgotten,
    // the invite is redeemed after all.
    co_return bool(settings.grantUnknown);
}

Task<> LinkDispatcher::addSubscription(QString url)
{
    const auto& current = controller_.settings.subscriptionUrl;
    // Asks only when another subscription would be lost. The same address goes on without a
    // question and is applied again.
    if (current && current != url && !co_await whileAlive(this, confirmReplacement()))
        co_return;
    // Only a failure is reported; any other outcome ends without a dialog.
    if (co_await whileAlive(this, controller_.grants.replaceSubscription(url)) == LinkOutcome::failed)
        co_await reportFailure();
}

Task<bool> LinkDispatcher::confirmReplacement()
{
    const Text text = controller_.settings.signedIn()
                          ? "Приложение подключит подписку из ссылки и выйдет из аккаунта."_tr
                          : "Приложение подключит подписку из ссылки вместо нынешней."_tr;
    // Compared with true so that nothing but a clear yes counts as consent.
    co_return co_await showMessageDialog("Заменить подписку?"_tr, text, "Заменить"_tr) == true;
}

Task<> LinkDispatcher::reportFailure()
{
    // The reason is taken from the state's current status message, so this has to run right after
    // the failed call, before another message replaces it.
    const QString reason = controller_.state.statusMessage().value_or(i18n::tr("Попробуйте ещё раз."));
    co_await showMessageDialog("Не удалось подключить подписку"_tr, reason);
}

}  // namespace kivo::ui
