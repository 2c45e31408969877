/*
 * Words the invites dialog from the state of its flow: title, lead, key, status line and the
 * message to send. The messages are built as lists of lines that `shareText` joins. Where the flow
 * holds an invite its code is used, otherwise its link, which is read without a check.
 */
#include "app/ui/account/invites/invite_texts.h"

#include "app/core/i18n.h"
#include "common/operator_profile.h"

namespace kivo::ui {
namespace {

constexpr int kReferralDays = 7;

QString referralLead(const std::optional<ReferralTerms>& terms)
{
    // Without the terms the same promise is made with no figures; the days for the invited person
    // come from the constant either way.
    const QString reward =
        terms ? i18n::trArgs(
                    "За каждого приглашённого вы получите {bonus} ₽ и {percent}% с каждого его платежа в будущем.",
                    {{"bonus", terms->bonus}, {"percent", terms->commission}})
              : i18n::tr("За каждого приглашённого вы получите бонус и процент с каждого его платежа в будущем.");
    return reward + ' ' +
           i18n::trArgs("А тот, кого вы пригласите, получит +{days} дней к подписке.", {{"days", kReferralDays}});
}

QStringList subscriptionMessage(const QString& code, Duration timeLeft)
{
    // Rounded up and never below 1: 90 seconds give 2 minutes, and no time left still gives 1.
    const qint64 minutes = std::max<qint64>(std::chrono::ceil<std::chrono::minutes>(timeLeft).count(), 1);
    // Each entry becomes a line of the message, and the `{}` a blank one before the closing
    // remark.
    return {i18n::tr("Для подключения к VPN на Android и ПК:"),
            i18n::trArgs("1. Установите KivoVPN: {link}", {{"link", cabinetPage("app")}}),
            i18n::tr("2. На экране входа нажмите «Код или QR»"),
            i18n::trArgs("3. Введите код: {code}", {{"code", code}}),
            {},
            i18n::trArgs("Код одноразовый и действует {n} мин.", {{"n", minutes}})};
}

QStringList iphoneMessage(const QString& link)
{
    // This message hands over the subscription link itself instead of a one-time code.
    return {i18n::tr("Для подключения к VPN на iPhone:"),
            i18n::trArgs("1. Установите Happ: {link}", {{"link", QString(operator_profile::kHappStoreUrl)}}),
            i18n::trArgs("или INCY: {link}", {{"link", QString(operator_profile::kIncyStoreUrl)}}),
            i18n::trArgs("2. Добавьте в приложение подписку: {link}", {{"link", link}}),
            {},
            i18n::tr("Приложения — в App Store не для России: с российским Apple ID они могут не открыться.")};
}

QStringList referralMessage(const QString& link)
{
    return {i18n::trArgs("При регистрации по моей ссылке получи +{days} дней к выбранной подписке!",
                         {{"days", kReferralDays}}),
            i18n::trArgs("1. Зарегистрируйся: {link}", {{"link", link}}),
            i18n::trArgs("2. Установи приложение: {link}", {{"link", cabinetPage("app")}}),
            i18n::tr("3. Войди в свой аккаунт через приложение")};
}

}  // namespace

QString inviteTitle(InviteKind kind)
{
    // Needs only the kind, so the title can be made before there is a flow.
    if (kind == InviteKind::subscription)
        return i18n::tr("Подписка для Android и ПК");
    return kind == InviteKind::iphone ? i18n::tr("Подписка для iPhone") : i18n::tr("Реферальная ссылка");
}

QString inviteLead(const InvitesFlow& flow)
{
    if (flow.kind() == InviteKind::subscription)
        return i18n::tr("Этот код вводят в KivoVPN на Android или ПК. Код одноразовый.");
    if (flow.kind() == InviteKind::iphone)
        return i18n::tr("Приложения KivoVPN для iPhone пока нет. На iPhone эту ссылку добавляют в Happ или INCY.");
    return referralLead(flow.terms());
}

QString inviteKey(const InvitesFlow& flow)
{
    return flow.invite() ? flow.invite()->code : *flow.link();
}

QString inviteStatus(const InvitesFlow& flow)
{
    // Checked first, so the confirmation of a copy takes the place of the countdown and of the
    // expiry text. Without an invite there is nothing else to say.
    if (flow.copied() == InvitesFlow::Copied::code)
        return i18n::tr("Скопировано");
    if (!flow.invite())
        return {};
    if (flow.expired())
        return i18n::tr("Срок кода вышел");

    // Whole seconds, rounded down: 125 give "2:05". Minutes are not split into hours, so 3700
    // seconds give "61:40".
    const qint64 seconds = flow.timeLeft() / 1s;
    const QString time = QString("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
    return i18n::trArgs("Код действует ещё {time}", {{"time", time}});
}

QString shareText(const InvitesFlow& flow)
{
    // The minutes in this message are those left at the moment of the call, so a text made earlier
    // can name a larger number.
    if (flow.invite())
        return subscriptionMessage(flow.invite()->code, flow.timeLeft()).join('\n');
    return (flow.kind() == InviteKind::iphone ? iphoneMessage(*flow.link()) : referralMessage(*flow.link())).join('\n');
}

}  // namespace kivo::ui
