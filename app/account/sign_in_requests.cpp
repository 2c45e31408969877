/*
 * Sends the cabinet's sign-in requests and turns the answers into sessions, waiting times or
 * errors. Statuses with a special meaning are picked out before readCabinetAnswer gets the rest. A
 * password or code leads straight to readSession; a sign-in through another program is split into
 * a start, whose token and link the caller keeps, and polls that carry the token until a session
 * comes. Because these ways all end in readSession, right credentials still fail for an account
 * without a subscription.
 */
#include "app/account/sign_in_requests.h"

#include "app/account/messenger_links.h"
#include "app/account/session_reader.h"
#include "common/operator_profile.h"

namespace kivo {
namespace {

constexpr int kPending = 202;
constexpr char kEmailSignInOff[] = "Вход по почте в личном кабинете отключён.";
constexpr char kCheckEmail[] = "Проверьте адрес почты.";

Task<CabinetAnswer> post(CabinetClient& client, const QString& path, Json body = nullptr)
{
    return client.send(CabinetRequest::post(path, std::move(body)));
}

Json readCodeAnswer(const CabinetAnswer& answer, const Refusal& badInput)
{
    // A type of its own lets callers tell a cabinet without code sign-in from a wrong address or
    // code.
    if (answer.statusIn({404, 405}))
        throw CodeSignInUnavailableError();
    return readCabinetAnswer(answer, {{{403}, kEmailSignInOff}, badInput});
}

}  // namespace

Task<AccountSession> signInEmail(CabinetClient& client, QString email, QString password)
{
    const auto answer = co_await post(client, "auth/email/login", {{"email", email}, {"password", password}});
    // Taken out first so that the text comes from cabinetErrorMessage and not from a fixed
    // refusal.
    if (answer.status == 400)
        throw CabinetError(cabinetErrorMessage(answer, i18n::tr("Не удалось войти по почте")));
    co_return co_await readSession(client, readCabinetAnswer(answer, {{{401, 422}, "Неверная почта или пароль"}}));
}

Task<bool> registerStandalone(CabinetClient& client, QString email, QString password)
{
    const char* language = i18n::uiLanguage() == i18n::Language::ru ? "ru" : "en";
    const auto answer = co_await post(client, "auth/email/register/standalone",
                                      {{"email", email}, {"password", password}, {"language", language}});
    // Integer division picks the 4xx range: 409 gives 4 and throws here, 503 gives 5 and goes on.
    // 422 and 429 are left to readCabinetAnswer below.
    if (answer.status / 100 == 4 && !answer.statusIn({422, 429}))
        throw CabinetError(cabinetErrorMessage(answer, i18n::tr("Не удалось зарегистрироваться")));
    // Anything that does not read as false counts as needing confirmation.
    co_return !field::isFalse(readCabinetAnswer(answer, {{{422}, kBadNewCredentials}}), "requires_verification");
}

Task<> forgotPassword(CabinetClient& client, QString email)
{
    const auto answer = co_await post(client, "auth/password/forgot", {{"email", email}});
    // Called for its errors alone; the body is not used.
    readCabinetAnswer(answer, {{{403}, kEmailSignInOff}, {{422}, kCheckEmail}});
}

Task<Duration> sendSignInCode(CabinetClient& client, QString email)
{
    const auto answer = co_await post(client, "auth/email/code/request", {{"email", email}});
    co_return field::seconds(readCodeAnswer(answer, {{422}, kCheckEmail}), "resend_in", 60s);
}

Task<AccountSession> verifySignInCode(CabinetClient& client, QString email, QString code)
{
    const auto answer = co_await post(client, "auth/email/code/verify", {{"email", email}, {"code", code}});
    co_return co_await readSession(client, readCodeAnswer(answer, {{401, 422}, "Неверный или устаревший код."}));
}

Task<OutsideSignIn> startDeeplinkSignIn(CabinetClient& client)
{
    const Json start = readCabinetAnswer(co_await post(client, "auth/deeplink/request"));
    const QString token = field::requiredText(start, "token");
    // The same token goes into the bot link and into the polls, which ties the confirmation to
    // this start. A token abc gives webauth_abc.
    const QString link = telegramBotUrl(field::requiredText(start, "bot_username"), "webauth_" + token);
    co_return OutsideSignIn{token, link, field::seconds(start, "expires_in", 300s)};
}

Task<std::optional<AccountSession>> pollDeeplinkSignIn(CabinetClient& client, OutsideSignIn start)
{
    const auto answer = co_await post(client, "auth/deeplink/poll", {{"token", start.pollToken}});
    // A pending answer must not reach readSession, which needs the tokens.
    if (answer.status == kPending)
        co_return std::nullopt;
    co_return co_await readSession(client, readCabinetAnswer(answer, {{{410}, kConfirmationTimedOut}}));
}

Task<OutsideSignIn> startGoogleSignIn(CabinetClient& client)
{
    const auto answer = co_await post(client, "auth/oauth/app/authorize/google");
    // Picked out before the general reading, so that callers can tell this case from other
    // failures by its type.
    if (answer.statusIn({400, 404, 405, 422, 503}))
        throw GoogleInAppUnavailableError();
    const Json start = readCabinetAnswer(answer);
    co_return OutsideSignIn{field::requiredText(start, "poll_token"),
                            field::requiredLink(start, "authorize_url", operator_profile::kOauthHost),
                            field::seconds(start, "expires_in", 600s)};
}

Task<std::optional<AccountSession>> pollGoogleSignIn(CabinetClient& client, OutsideSignIn start)
{
    const auto answer = co_await post(client, "auth/oauth/app/poll", {{"token", start.pollToken}});
    if (answer.status == kPending)
        co_return std::nullopt;
    if (answer.statusIn({400, 403}))
        throw CabinetError(cabinetErrorMessage(answer, i18n::tr("Не удалось войти через Google")));
    co_return co_await readSession(client, readCabinetAnswer(answer));
}

}  // namespace kivo
