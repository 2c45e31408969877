/*
 * Links an e-mail address to the account and asks for a new confirmation letter. The cabinet's
 * answer is sorted into an `EmailLinkResult` or an error for the user, and the result then updates
 * the account in the settings. While a confirmation is awaited, `AccountWatch` looks out for the
 * change.
 */
#include "app/account/email_linking.h"

#include "app/base/log.h"

namespace kivo {
namespace {

// Indexed by the value of `EmailLinkResult`, so the order has to match the enum.
constexpr const char* kResultNames[] = {"confirm", "linked", "otherAccount"};

// The left side is compared with the cabinet's whole text; any other wording falls through to the
// general messages in `refusalText`.
constexpr std::pair<const char*, const char*> kKnownRefusals[] = {
    {"You already have a verified email", "К аккаунту уже привязана подтверждённая почта"},
    {"This email is already linked to your account",
     "Эта почта уже указана в вашем аккаунте. Подтвердите её по ссылке из письма"},
    {"Disposable email addresses are not allowed", "Одноразовые адреса не подходят. Укажите свою постоянную почту"},
};

QString refusalText(const CabinetAnswer& answer)
{
    const QString reason = cabinetErrorText(answer).value_or(QString());
    for (const auto& [known, text] : kKnownRefusals) {
        if (reason == known)
            return i18n::tr(text);
    }
    return answer.status == 403 ? i18n::tr("Эту почту нельзя привязать к аккаунту")
                                : i18n::trArgs("Не удалось привязать почту: {reason}", {{"reason", reason}});
}

EmailLinkResult readLinkResult(const CabinetAnswer& answer)
{
    // Handled before `readCabinetAnswer`, which is given a text for 422 only.
    if (answer.statusIn({400, 403}))
        throw CabinetError(refusalText(answer));
    const Json result = readCabinetAnswer(answer, {{{422}, kBadNewCredentials}});
    // Checked first, so a needed merge outweighs whatever the message says.
    if (field::isTrue(result, "merge_required"))
        return EmailLinkResult::otherAccount;
    // Only the wording of the message tells a finished link from a letter sent; without these
    // words the result is `confirm`.
    const bool linked = json::textForm(json::member(result, "message")).contains(u"linked successfully");
    return linked ? EmailLinkResult::linked : EmailLinkResult::confirm;
}

void confirmPendingEmail(AccountSession& account)
{
    account.emailVerified = true;
    // Without a pending address the present one stays and is just marked as verified.
    if (account.pendingEmail)
        account.email = std::exchange(account.pendingEmail, std::nullopt);
}

}  // namespace

Task<EmailLinkResult> EmailLinking::cabinetLinkEmail(QString email, QString password)
{
    email = email.trimmed();
    auto call = co_await calls_.beginCabinetCall();
    const EmailLinkResult result = readLinkResult(
        co_await call.send(CabinetRequest::post("auth/email/register", {{"email", email}, {"password", password}})));
    logLine(QString("cabinet: email link ") + kResultNames[int(result)]);

    if (result == EmailLinkResult::confirm)
        watch_.watchAccountChanges();
    // Checked after the wait for the answer, during which the account may have gone.
    if (result != EmailLinkResult::otherAccount && call.signedIn() && settings_.account) {
        settings_.account->pendingEmail = email;
        // Moves the address just stored as pending to the confirmed one.
        if (result == EmailLinkResult::linked)
            confirmPendingEmail(*settings_.account);
        state_.notify();
    }
    co_return result;
}

Task<bool> EmailLinking::cabinetResendEmail()
{
    auto call = co_await calls_.beginCabinetCall();
    const auto answer = co_await call.send(CabinetRequest::post("auth/email/resend"));
    // This one refusal means that the goal is already reached. Other answers go to
    // `readCabinetAnswer`, called just for the errors it throws, so the watch starts only after an
    // accepted request.
    if (answer.status != 400 || cabinetErrorText(answer) != "Email is already verified") {
        readCabinetAnswer(answer);
        watch_.watchAccountChanges();
        co_return true;
    }

    logLine("cabinet: the email is already confirmed");
    if (call.signedIn() && settings_.account) {
        confirmPendingEmail(*settings_.account);
        settings_.save();
        state_.notify();
    }
    co_return false;
}

}  // namespace kivo
