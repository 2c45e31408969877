/*
 * Leads the user from the form to the outcome of linking an e-mail address. Input is checked
 * locally first, and only then does a busy step ask the cabinet, whose answer selects the next
 * step. Errors in the input stand beside their field, apart from the page's general error.
 */
#include "app/account/pages/email_link_flow.h"

#include <QRegularExpression>

namespace kivo {
namespace {

constexpr qsizetype kShortestPassword = 8;

bool looksLikeEmail(const QString& text)
{
    static const QRegularExpression email(R"(^[^@\s]+@[^@\s]+\.[^@\s]+\z)");
    return text.contains(email);
}

EmailLinkFlow::Step stepAfter(EmailLinkResult result)
{
    using enum EmailLinkFlow::Step;
    return result == EmailLinkResult::confirm ? sent : result == EmailLinkResult::linked ? linked : otherAccount;
}

}  // namespace

EmailLinkFlow::EmailLinkFlow(const Settings& settings, EmailLinking& linking) : linking_(linking)
{
    if (settings.account && settings.account->pendingEmail) {
        step_ = Step::sent;
        shownEmail_ = *settings.account->pendingEmail;
    }
}

void EmailLinkFlow::emailEdited()
{
    emailError_.clear();
    emit changed();
}

void EmailLinkFlow::passwordEdited()
{
    passwordError_.clear();
    emit changed();
}

void EmailLinkFlow::linkEmail(const QString& email, const QString& password)
{
    emailError_.clear();
    passwordError_.clear();
    // One problem is reported at a time, the address first. The password is sent untrimmed, as
    // blanks may belong to it.
    if (!looksLikeEmail(email.trimmed()))
        emailError_ = i18n::tr("Проверьте адрес почты");
    else if (password.size() < kShortestPassword)
        passwordError_ = i18n::tr("В пароле должно быть не меньше 8 символов");
    else
        runBusy([=, this] { return link(email.trimmed(), password); });
    emit changed();
}

void EmailLinkFlow::resendEmailConfirmation()
{
    notice_.clear();
    runBusy([this] { return resend(); });
}

void EmailLinkFlow::chooseOtherEmail()
{
    step_ = Step::form;
    notice_.clear();
    // Comes last because it also emits changed(), which shows the new step.
    setError({});
}

Task<> EmailLinkFlow::link(QString email, QString password)
{
    try {
        step_ = stepAfter(co_await whileOpen(linking_.cabinetLinkEmail(email, password)));
        shownEmail_ = email;
    } catch (const CabinetError& error) {
        // Caught here, the error lands under the password instead of in the general error; the
        // form stays, since step_ was not reassigned.
        passwordError_ = error.text();
    }
}

Task<> EmailLinkFlow::resend()
{
    // False means that there was nothing left to confirm, so the dialog moves to its final step.
    if (co_await whileOpen(linking_.cabinetResendEmail()))
        notice_ = i18n::tr("Письмо отправлено ещё раз");
    else
        step_ = Step::linked;
}

}  // namespace kivo
