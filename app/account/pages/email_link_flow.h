#pragma once

#include "app/account/email_linking.h"
#include "app/account/pages/page_flow.h"

namespace kivo {

/// The dialog that adds an e-mail address to the account. Each text is empty when there is none.
class EmailLinkFlow : public PageFlow {
public:
    enum class Step { form, sent, otherAccount, linked };

    /// Begins at `sent` when the account has an address that waits for its confirmation.
    EmailLinkFlow(const Settings& settings, EmailLinking& linking);

    Step step() const { return step_; }
    /// The address that the later steps speak of.
    const QString& shownEmail() const { return shownEmail_; }
    QString notice() const { return i18n::retranslate(notice_); }
    QString emailError() const { return i18n::retranslate(emailError_); }
    /// Also whatever the cabinet had against the link.
    QString passwordError() const { return i18n::retranslate(passwordError_); }

    void emailEdited();
    void passwordEdited();
    void linkEmail(const QString& email, const QString& password);
    void resendEmailConfirmation();
    void chooseOtherEmail();

private:
    Task<> link(QString email, QString password);
    Task<> resend();

    EmailLinking& linking_;
    Step step_ = Step::form;
    QString shownEmail_;
    QString notice_;
    QString emailError_;
    QString passwordError_;
};

}  // namespace kivo
