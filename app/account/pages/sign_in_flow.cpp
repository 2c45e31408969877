/*
 * Signs the user in by password, e-mailed code, Telegram, Google, or an invite or link. The
 * account methods each obtain a session and pass it to finishSignIn, which applies it and emits
 * signedIn. Password and code steps run through runBusy, while Telegram and Google share a polling
 * loop tied to attempt_, so that the user can leave the wait. Invites and links go to the grants
 * or the subscription instead, and their outcome is read from the app's status message.
 */
#include "app/account/pages/sign_in_flow.h"

#include "app/account/invite_code.h"

namespace kivo {
namespace {

constexpr Duration kPollInterval = 2s;

}  // namespace

// What differs between Telegram and Google: how to start, how to poll, and a flag for the view's
// wait state.
struct SignInFlow::OutsideMethod {
    decltype(&startDeeplinkSignIn) start;
    decltype(&pollDeeplinkSignIn) poll;
    bool telegram;
};

SignInFlow::SignInFlow(Context context, CabinetClient& client, Account& account, Subscription& subscription,
                       Grants& grants, DeviceLimitDialog askYesNo)
    : context_(context),
      client_(client),
      account_(account),
      subscription_(subscription),
      grants_(grants),
      askYesNo_(std::move(askYesNo))
{}

void SignInFlow::showSignInStage(Stage stage)
{
    // Done first, so that an attempt still waiting cannot go on behind the new stage.
    if (attempt_)
        leaveSignInWait();
    stage_ = stage;
    linkSubmitted_ = false;
    fields.password.clear();
    notice_.clear();
    // Resets the code entry and, through setError, emits changed() after all other fields are set.
    changeCodeEmail();
}

// E-mail and password

void SignInFlow::signInWithPassword()
{
    if (!hasCredentials() || busy())
        return;
    notice_.clear();  // The letter it spoke of has been answered, one way or the other.
    runBusy([this] { return logIn(email(), fields.password); });
}

void SignInFlow::registerAccount()
{
    if (hasCredentials())
        runBusy([this] { return createAccount(email(), fields.password); });
}

void SignInFlow::requestPasswordReset()
{
    runBusy([this] { return sendResetLetter(email()); });
}

Task<> SignInFlow::logIn(QString email, QString password)
{
    const AccountSession session = co_await whileOpen(signInEmail(client_, email, password));
    // Reached only on success; after a refused sign-in the password stays in its field for another
    // try.
    fields.password.clear();
    co_await finishSignIn(session);
}

Task<> SignInFlow::createAccount(QString email, QString password)
{
    notice_.clear();
    // False means that no letter has to be confirmed, so the same credentials sign in at once.
    if (!co_await whileOpen(registerStandalone(client_, email, password)))
        co_return co_await logIn(email, password);

    stage_ = Stage::password;  // With its fields filled in, ready for when the letter has been confirmed.
    notice_ = i18n::trArgs("Мы отправили письмо на {email}. Откройте ссылку из письма, затем нажмите «Войти».",
                           {{"email", email}});
}

Task<> SignInFlow::sendResetLetter(QString email)
{
    notice_.clear();
    // Thrown rather than set directly, since runBusy turns it into the page's error text.
    if (email.isEmpty())
        throw CabinetError(i18n::tr("Введите почту — на неё придёт ссылка для смены пароля."));
    co_await whileOpen(forgotPassword(client_, email));
    notice_ = i18n::trArgs("Если аккаунт с почтой {email} есть, на неё придёт письмо со ссылкой. Откройте её, задайте "
                           "новый пароль и войдите здесь.",
                           {{"email", email}});
}

// A code by e-mail

qint64 SignInFlow::codeResendSecondsLeft() const
{
    // Rounded up, so 0.2 seconds left still show as 1, and 0 appears only when the time is really
    // over.
    return std::max<qint64>(std::chrono::ceil<std::chrono::seconds>(resendAt_ - now()).count(), 0);
}

void SignInFlow::requestSignInCode()
{
    // The waiting time holds for the address that got the last code; a different one may ask at
    // once.
    const bool tooSoon = email() == codeEmail_ && codeResendSecondsLeft() > 0;
    if (!email().isEmpty() && !tooSoon)
        runBusy([this] { return sendCode(email()); });
}

void SignInFlow::signInWithCode()
{
    if (codeEmail_ && fields.code.trimmed().size() == kCodeLength)
        runBusy([this] { return verifyCode(*codeEmail_, fields.code.trimmed()); });
}

void SignInFlow::changeCodeEmail()
{
    resendTicker_.stop();
    codeEmail_.reset();
    fields.code.clear();
    setError({});
}

Task<> SignInFlow::sendCode(QString email)
{
    try {
        const Duration resendIn = co_await whileOpen(sendSignInCode(client_, email));
        resendAt_ = now() + resendIn;
    } catch (const CodeSignInUnavailableError&) {
        // Switching the stage clears the error, so the exception is thrown on for runBusy to show
        // it on the password page.
        showSignInStage(Stage::password);
        throw;
    }
    fields.code.clear();
    codeEmail_ = email;
    resendTicker_.startPeriodic(1s, [this] {
        if (codeResendSecondsLeft() == 0)
            resendTicker_.stop();
        emit changed();
    });
}

Task<> SignInFlow::verifyCode(QString email, QString code)
{
    const AccountSession session = co_await whileOpen(verifySignInCode(client_, email, code));
    fields.code.clear();
    co_await finishSignIn(session);
}

// A confirmation in Telegram or at Google

void SignInFlow::signInWithTelegram()
{
    // Does not use runBusy, because leaving the wait must free the page at once while the old
    // attempt is still unwinding.
    spawn(runSignInPoll({startDeeplinkSignIn, pollDeeplinkSignIn, true}));
}

void SignInFlow::signInWithGoogle()
{
    spawn(runSignInPoll({startGoogleSignIn, pollGoogleSignIn, false}));
}

void SignInFlow::leaveSignInWait()
{
    // Dropping the attempt is what ends the steps awaited through duringAttempt.
    attempt_.reset();
    wait_.reset();
    setBusy(false);
}

Task<> SignInFlow::runSignInPoll(OutsideMethod method)
{
    // Checked before emplace, which would otherwise replace an attempt that is still running.
    if (busy())
        co_return;
    attempt_.emplace();
    setError({});
    setBusy(true);
    // An attempt that was given up, or a page that has closed, unwinds past this with `Abandoned` and is left alone.
    const auto failure = co_await failureOf(signInOutside(method));
    leaveSignInWait();
    try {
        if (failure)
            failure->rethrow();
    } catch (const GoogleInAppUnavailableError& error) {
        setError(error.text());
        // Besides showing the error, offers the cabinet's page in the browser as another way in.
        context_.desktop.openLinkText(cabinetPage());
    } catch (const CabinetError& error) {
        setError(error.text());
    }
}

Task<> SignInFlow::signInOutside(OutsideMethod method)
{
    const AccountSession session = co_await awaitConfirmation(method);
    // Still tied to the attempt, so leaving the wait also stops the finishing steps.
    co_await duringAttempt(finishSignIn(session));
}

Task<AccountSession> SignInFlow::awaitConfirmation(OutsideMethod method)
{
    const OutsideSignIn start = co_await duringAttempt(method.start(client_));
    wait_ = Wait{start.link, method.telegram};
    emit changed();
    context_.desktop.openLinkText(start.link);

    // Each round waits before it polls: a lifetime of 10 seconds allows at most five polls. The
    // deadline is checked only between rounds, so the last poll may end a little after it.
    for (const Time deadline = now() + start.timeToLive; now() < deadline;) {
        co_await duringAttempt(delay(kPollInterval));
        try {
            // No session means not confirmed yet; errors other than being offline end the wait.
            if (const auto session = co_await duringAttempt(method.poll(client_, start)))
                co_return *session;
        } catch (const CabinetOfflineError&) {
            // Only the deadline ends the wait.
        }
    }
    throw CabinetError(i18n::tr(kConfirmationTimedOut));
}

// An invite or a link

QString SignInFlow::linkError() const
{
    // The status message is shared with the rest of the app, so it is shown here only after
    // something was submitted on this stage.
    return linkSubmitted_ ? context_.state.statusMessage().value_or(QString()) : QString();
}

void SignInFlow::pasteCode(const QString& clipboardText)
{
    if (const QString text = clipboardText.trimmed(); !text.isEmpty()) {
        fields.link = text;
        emit changed();
    }
}

void SignInFlow::submitLink()
{
    const QString text = fields.link.trimmed();
    if (text.isEmpty() || subscription_.subscriptionBusy())
        return;
    linkSubmitted_ = true;
    if (normalizeInviteCode(text) || !text.contains(u"://"))
        spawn(grants_.redeemInvite(text));
    else
        spawn(subscription_.setSubscriptionLink(text));
}

// What every sign-in to an account ends with

Task<> SignInFlow::finishSignIn(AccountSession session)
{
    bool done = co_await whileOpen(account_.applyAccountSession(session));
    // When the device limit is the obstacle, the reason is shown and the user asked; a yes retries
    // the pending sign-in. A no, or a failed retry, ends below without signedIn.
    if (!done && stoppedByDeviceLimit()) {
        showStatusMessage();
        if (co_await whileOpen(askYesNo_()))
            done = co_await whileOpen(account_.retryPendingSignIn());
    }
    if (!done)
        co_return showStatusMessage();
    setError({});
    emit signedIn();
}

bool SignInFlow::stoppedByDeviceLimit() const
{
    // A limit alone is not enough: there must also be an account, signed in or pending, that the
    // question can concern.
    return (subscription_.deviceLimitReached() || subscription_.subscriptionDeviceLimit()) &&
           (context_.settings.signedIn() || account_.pendingAccount());
}

void SignInFlow::showStatusMessage()
{
    if (const auto& message = context_.state.statusMessage())
        setError(*message);
}

}  // namespace kivo
