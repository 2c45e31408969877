#pragma once

#include "app/account/grants.h"
#include "app/account/pages/page_flow.h"
#include "app/account/sign_in_requests.h"

namespace kivo {

/// The sign-in page: its stages, and every way from them to a subscription.
class SignInFlow : public PageFlow {
    Q_OBJECT

public:
    static constexpr qsizetype kCodeLength = 6;

    enum class Stage { start, code, password, registration, invite, link };

    /// The view writes what is typed, and on `changed` shows what a handler has cleared or pasted.
    struct Fields {
        QString email;
        QString password;
        QString code;
        QString link;  ///< An invite code or a subscription link.
    };

    /// A confirmation in another program is being waited for.
    struct Wait {
        QString link;
        bool telegram = false;
    };

    /// Shows the devices so that the user can free a place; true when one was removed.
    using DeviceLimitDialog = std::function<Task<bool>()>;

    SignInFlow(Context context, CabinetClient& client, Account& account, Subscription& subscription, Grants& grants,
               DeviceLimitDialog askYesNo);

    Fields fields;

    Stage stage() const { return stage_; }
    const std::optional<Wait>& wait() const { return wait_; }
    QString notice() const { return i18n::retranslate(notice_); }
    /// Where the last code went; none before the first.
    const std::optional<QString>& codeEmail() const { return codeEmail_; }
    qint64 codeResendSecondsLeft() const;
    /// What is wrong with `fields.link`; empty before it has been submitted.
    QString linkError() const;

    void showSignInStage(Stage stage);

    void signInWithPassword();
    void registerAccount();
    void requestPasswordReset();

    void requestSignInCode();
    void signInWithCode();
    void changeCodeEmail();

    void signInWithTelegram();
    void signInWithGoogle();
    void leaveSignInWait();

    void pasteCode(const QString& clipboardText);
    /// Redeems `fields.link` as an invite, or takes it as a subscription link, whichever it looks like.
    void submitLink();

signals:
    /// An account is signed in. A page that lies over the main window closes.
    void signedIn();

private:
    struct OutsideMethod;

    QString email() const { return fields.email.trimmed(); }
    bool hasCredentials() const { return !email().isEmpty() && !fields.password.isEmpty(); }

    Task<> logIn(QString email, QString password);
    Task<> createAccount(QString email, QString password);
    Task<> sendResetLetter(QString email);
    Task<> sendCode(QString email);
    Task<> verifyCode(QString email, QString code);

    Task<> runSignInPoll(OutsideMethod method);
    Task<> signInOutside(OutsideMethod method);
    Task<AccountSession> awaitConfirmation(OutsideMethod method);
    template <typename T>
    Task<T> duringAttempt(Task<T> task) const
    {
        return attempt_->current().step(std::move(task));
    }

    Task<> finishSignIn(AccountSession session);
    bool stoppedByDeviceLimit() const;
    void showStatusMessage();

    Context context_;
    CabinetClient& client_;
    Account& account_;
    Subscription& subscription_;
    Grants& grants_;
    DeviceLimitDialog askYesNo_;

    Stage stage_ = Stage::start;
    QString notice_;
    bool linkSubmitted_ = false;

    std::optional<QString> codeEmail_;
    Time resendAt_;
    Timer resendTicker_;

    /// Lives as long as a sign-in through another program; one that has been given up stops at its next step.
    std::optional<Generation> attempt_;
    std::optional<Wait> wait_;
};

}  // namespace kivo
