/*
 * Loads what the dialog shares, by kind: a fresh invite, the referral link with its terms, or the
 * subscription link from the settings. Loading runs as a busy step, and creating an invite again
 * repeats it from the start.
 */
#include "app/account/pages/invites_flow.h"

#include "app/account/messenger_links.h"

namespace kivo {

InvitesFlow::InvitesFlow(Context context, Invites& invites, InviteKind kind)
    : context_(context), invites_(invites), kind_(kind)
{
    createInvite();
}

void InvitesFlow::createInvite()
{
    runBusy([this] { return load(); });
}

void InvitesFlow::markCopied(Copied what)
{
    copied_ = what;
    // Copying again restarts the two seconds, so the newer mark gets its full time.
    copiedTimer_.startOnce(2s, [this] {
        copied_.reset();
        emit changed();
    });
    emit changed();
}

void InvitesFlow::openTelegramShare(const QString& text)
{
    context_.desktop.openLinkText(telegramShareUrl(link_.value_or(QString()), text));
}

void InvitesFlow::openMailShare(const QString& text)
{
    context_.desktop.composeMail("KivoVPN", text);
}

Task<> InvitesFlow::load()
{
    // Old results go before the request, so a failed reload cannot leave an outdated link on show.
    countdownTicker_.stop();
    link_.reset();
    terms_.reset();
    invite_.reset();
    copied_.reset();
    emit changed();

    switch (kind_) {
    case InviteKind::subscription:
        co_return co_await loadInvite();
    case InviteKind::referral:
        co_return co_await loadReferral();
    case InviteKind::iphone:
        link_ = context_.settings.subscriptionUrl;
        if (!link_)
            setError(i18n::tr("Ссылка на подписку не найдена"));
    }
}

Task<> InvitesFlow::loadInvite()
{
    invite_ = co_await whileOpen(invites_.cabinetCreateInvite());
    link_ = invite_->link;
    expiresAt_ = now() + invite_->timeToLive;
    countdownTicker_.startPeriodic(1s, [this] {
        // The last tick stops the timer yet still emits changed(), so that the view gets to draw
        // the expired state.
        if (expired())
            countdownTicker_.stop();
        emit changed();
    });
}

Task<> InvitesFlow::loadReferral()
{
    // Missing terms are tolerated; only a missing link is an error.
    terms_ = co_await whileOpen(invites_.referralTerms());
    link_ = co_await whileOpen(invites_.referralLink());
    if (!link_)
        setError(i18n::tr("У аккаунта нет реферальной ссылки"));
}

}  // namespace kivo
