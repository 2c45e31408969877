/*
 * Leads the user through linking an e-mail address: a form, then one of three outcomes. The flow
 * object holds the step, the texts and the busy state, while the dialog passes edits and clicks to
 * it and redraws when it signals a change. Pages and buttons are built once, and a refresh picks
 * those that belong to the current step. The widgets must therefore exist before the first refresh
 * runs.
 */
#include "app/ui/account/linking/email_link_dialog.h"

#include "app/account/pages/email_link_flow.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

using Step = EmailLinkFlow::Step;

class EmailLinkDialog : public DialogSheet {
public:
    explicit EmailLinkDialog(AppController& controller);

private:
    // Ties a button to the step on which it is visible. The flag marks buttons to disable while
    // the flow is busy. The submit button goes without it because it gets a busy state of its own.
    struct StepButton {
        Step step;
        Button* button;
        bool waitsWhileBusy = false;
    };

    QWidget* makeForm();
    QWidget* makeOutcome(Icon symbol, const QColor& tint, Text heading, const char* message);
    void makeButtons(Desktop& desktop);
    void submit() { flow_.linkEmail(email_->text(), password_->text()); }
    void refresh();

    EmailLinkFlow flow_;
    TextField* email_ = nullptr;
    TextField* password_ = nullptr;
    Button* submit_ = nullptr;
    Stack* steps_ = nullptr;
    Label* notice_ = label({}, type::kBody.in(color::kSuccess));
    Label* error_ = named(label({}, type::kBody.in(color::kError)), "link email error");
    std::vector<StepButton> buttons_;
};

EmailLinkDialog::EmailLinkDialog(AppController& controller)
    : DialogSheet({}), flow_(controller.settings, controller.emailLinking)
{
    // The pages must stand in the order of the values of Step, because refresh() casts the step to
    // a page index. A new step needs its page at the matching place here.
    steps_ = new Stack({
        makeForm(),
        makeOutcome(Icon::markEmailUnread, color::kAccent, "Подтвердите почту"_tr,
                    "Письмо на {email} отправлено. Нужно открыть его и подтвердить почту. Если письма нет, проверьте "
                    "папку «Спам»."),
        makeOutcome(Icon::info, color::kAmber, "Эта почта уже есть у другого аккаунта"_tr,
                    "Мы отправили на {email} код. Чтобы объединить аккаунты, введите его в личном кабинете: "
                    "Профиль → Почта."),
        makeOutcome(Icon::checkCircle, color::kSuccess, "Почта привязана"_tr,
                    "Теперь в аккаунт можно войти по почте {email} и паролю."),
    });
    setContent(column(12, {steps_, notice_, error_}));
    makeButtons(controller.desktop);
    // Comes last, since refresh() uses the fields and the submit button through pointers that are
    // null until makeForm() and makeButtons() have run.
    keepFresh(this, [this] { refresh(); }).on(flow_, &PageFlow::changed);
}

QWidget* EmailLinkDialog::makeForm()
{
    // Enter in this field moves on to the password, and Enter there submits. The handler reads
    // password_ when it runs, so it doesn't matter that the second field is created later.
    email_ = new TextField({.label = "Почта"_tr,
                            .autofocus = true,
                            .onEdited = [this](const QString&) { flow_.emailEdited(); },
                            .onSubmit = [this] { password_->setFocus(); }});
    password_ = new TextField({.label = "Придумайте пароль для входа"_tr,
                               .helper = "Не меньше 8 символов"_tr,
                               .onEdited = [this](const QString&) { flow_.passwordEdited(); },
                               .onSubmit = [this] { submit(); }});
    auto* note =
        new Notice(color::kAccent, Icon::mailOutline,
                   "После привязки придёт письмо — почта станет привязанной, только когда вы её подтвердите."_tr);
    return column(14, {label("С почтой можно войти в аккаунт по паролю и вернуть доступ, если Telegram недоступен."_tr),
                       named(note, "link email note"), named(email_, "link email"),
                       named(password_->password(), "link password")});
}

// The message is kept as a raw pointer and translated anew on each refresh, so it must outlive the
// dialog, as a string literal does. It may contain {email}, which is filled in from the flow.
QWidget* EmailLinkDialog::makeOutcome(Icon symbol, const QColor& tint, Text heading, const char* message)
{
    auto* text = label({}, type::kBody.leading(1.45));
    // The address can change after the page is built, for example when the user goes back and
    // enters another one, so the text follows the flow.
    keepFresh(text, [=, this] {
        text->setText(i18n::trArgs(message, {{"email", flow_.shownEmail()}}));
    }).on(flow_, &PageFlow::changed);
    return column(
        12, {row(12, {icon(symbol, 22, tint)->onTile(40), expanded(label(std::move(heading), type::kTitle))}), text});
}

void EmailLinkDialog::makeButtons(Desktop& desktop)
{
    const auto close = [this] { finish(); };
    // The code for a merge is entered in the cabinet, so nothing is left to do in this dialog once
    // the profile page has been opened.
    const auto openCabinet = [this, &desktop] {
        desktop.openLinkText(cabinetPage("profile"));
        finish();
    };
    submit_ = named(filledButton("Привязать"_tr, [this] { submit(); }), "link email submit");
    auto* resend = textButton("Отправить ещё раз"_tr, [this] { flow_.resendEmailConfirmation(); });
    // Several entries may share a step, and they are shown together. While a resend runs, the two
    // flagged buttons of the sent step are disabled and its closing button stays enabled.
    buttons_ = {
        {Step::form, textButton("Отмена"_tr, close), true},
        {Step::form, submit_},
        {Step::sent, textButton("Другая почта"_tr, [this] { flow_.chooseOtherEmail(); }), true},
        {Step::sent, named(resend, "resend email"), true},
        {Step::sent, filledButton("Понятно"_tr, close)},
        {Step::otherAccount, textButton("Закрыть"_tr, close)},
        {Step::otherAccount, filledButton("Открыть кабинет"_tr, openCabinet)},
        {Step::linked, filledButton("Готово"_tr, close)},
    };

    // The dialog gets the buttons of every step at once; refresh() then hides those of the other
    // steps.
    Widgets all;
    std::ranges::transform(buttons_, std::back_inserter(all), &StepButton::button);
    setButtons(all);
}

// Copies the whole state of the flow into the widgets and keeps nothing from the previous call, so
// it can run any number of times and in any step.
void EmailLinkDialog::refresh()
{
    const bool busy = flow_.busy();
    // While a request runs the dialog can't be closed and the fields are locked, so the text on
    // screen stays the one that was submitted.
    setClosable(!busy);
    setTitle(flow_.step() == Step::form ? "Привязать почту"_tr : "Почта"_tr);
    steps_->setCurrent(int(flow_.step()));
    notice_->setText(flow_.notice());
    error_->setText(flow_.error());

    email_->setError(flow_.emailError());
    password_->setError(flow_.passwordError());
    email_->setEnabled(!busy);
    password_->setEnabled(!busy);
    submit_->setBusy(busy);
    for (const auto& [step, button, waitsWhileBusy] : buttons_) {
        setShown(button, step == flow_.step());
        // Disabled only when both hold: the flow is busy and the button is marked to wait.
        button->setEnabled(!(busy && waitsWhileBusy));
    }
}

}  // namespace

void showEmailLinkDialog(AppController& controller)
{
    (new EmailLinkDialog(controller))->open();
}

}  // namespace kivo::ui
