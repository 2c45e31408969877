/*
 * Builds the forms of the sign-in card from a few shared fields and buttons. Each field writes its
 * edits into a string of the flow and is refreshed from that string, so the flow holds what was
 * typed and the widgets mirror it. Buttons call the flow, and its changes come back through the
 * keepFresh callbacks. A submit button is made before the field whose Enter clicks it, because the
 * field's callback captures the button's pointer.
 */
#include "app/ui/account/sign_in/sign_in_forms.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace kivo::ui {
namespace {

constexpr int kSpacing = 14;

Label* lead(Text text = {})
{
    return label(std::move(text), type::kBody.muted())->centered();
}

/// A field that shows `value`, one of the flow's, and writes every edit there.
TextField* boundField(SignInModel model, QString& value, TextField::Options options)
{
    // The capture copies the form's own callback before the assignment replaces it. The flow's
    // string is updated first, so that callback already finds the new text there. An edit equal to
    // the stored string ends here and does not reach the form.
    options.onEdited = [&value, onChanged = options.onEdited](const QString& text) {
        if (std::exchange(value, text) != text && onChanged)
            onChanged(text);
    };
    auto* field = new TextField(std::move(options));
    // Brings in changes that the flow makes to the string itself. The string is held by reference
    // here and in onEdited, so the flow must outlive the field.
    model.keepFresh(field, [field, &value] { field->setText(value); });
    return field;
}

TextField* emailField(SignInModel model, Action onSubmit)
{
    auto* field = boundField(
        model, model.flow.fields.email,
        {.label = "Почта"_tr, .icon = Icon::mailOutline, .autofocus = true, .onSubmit = std::move(onSubmit)});
    // Only a hint to input methods, such as an on-screen keyboard. Nothing here checks that the
    // text is an address.
    field->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    return named(field, "email");
}

/// The main button of a form. Enter in a field clicks it, so that it too does nothing while the button is busy.
Button* actionButton(SignInModel model, Text text, Action action, Icon icon = Icon::none)
{
    auto* button = withHeight(filledButton(std::move(text), std::move(action), icon), 44);
    model.keepFresh(button, [=] { button->setBusy(model.buttonsBusy()); });
    return named(button, "sign in submit");
}

// Holds a bare pointer, so the button has to live as long as the field that keeps this action.
// Here both stand in the same form.
Action clicking(Button* button)
{
    return [button] { button->click(); };
}

// A secondary button is only disabled while the card is busy; the busy look is left to the main
// button.
Button* sideButton(SignInModel model, Text text, Action action)
{
    auto* button = textButton(std::move(text), std::move(action));
    model.keepFresh(button, [=] { button->setEnabled(!model.buttonsBusy()); });
    return button;
}

// Does not turn to the next step itself: codeForm does that once the flow has a codeEmail.
QWidget* codeRequest(SignInModel model)
{
    auto* request = actionButton(model, "Получить код"_tr, [=] { model.flow.requestSignInCode(); }, Icon::mailOutline);
    return column(kSpacing, {lead("Пришлём на почту код для входа — пароль не нужен."_tr),
                             emailField(model, clicking(request)), request, errorLine(model)});
}

TextField* codeField(SignInModel model, Button* submit)
{
    // Other symbols are dropped before the text is cut to length, so separators in a pasted code
    // cost no digits: "12 34-56" becomes "123456" and only then is limited to kCodeLength.
    const auto digitsOnly = [](QString text) {
        return text.removeIf([](QChar symbol) { return symbol < u'0' || symbol > u'9'; }).left(SignInFlow::kCodeLength);
    };
    // Each change of the code clicks the button, so the last digit submits without Enter.
    // boundField passes on only text that differs from the flow's, so a refresh with the same code
    // does not submit it again.
    auto* field = boundField(model, model.flow.fields.code,
                             {.label = "Код из письма"_tr,
                              .icon = Icon::pin,
                              .autofocus = true,
                              .onEdited = [submit](const QString&) { submit->click(); },  // It takes only a whole code.
                              .onSubmit = clicking(submit)});
    field->filtered(digitsOnly)->textStyle(type::kHeadline.spaced(8), Qt::AlignHCenter);
    field->trailing(gap(16));  // Balances the icon.
    return named(field, "email code");
}

QWidget* codeEntry(SignInModel model)
{
    SignInFlow& flow = model.flow;
    auto* sentTo = lead();
    auto* submit = actionButton(model, "Войти"_tr, [&flow] { flow.signInWithCode(); });
    // The countdown is the one place that says when a new code can be asked for, so it stays readable.
    auto* resend = named(textButton({}, [&flow] { flow.requestSignInCode(); })->readableWhenDisabled(), "resend code");
    auto* change = named(sideButton(model, "Изменить почту"_tr, [&flow] { flow.changeCodeEmail(); }), "change email");
    auto* form =
        column(kSpacing, {sentTo, codeField(model, submit), submit, errorLine(model), column(0, {resend, change})});

    // One refresh serves the address, the countdown and the resend button, since all of them
    // follow the flow.
    model.keepFresh(form, [=, &flow] {
        // This page is built together with the e-mail step, so a refresh may find no address yet;
        // the text then gets an empty one.
        sentTo->setText(
            i18n::trArgs("Если аккаунт с почтой {email} есть, на неё придёт письмо с кодом. Введите его здесь.",
                         {{"email", flow.codeEmail().value_or(QString())}}));
        const qint64 seconds = flow.codeResendSecondsLeft();
        resend->setLabel(seconds > 0 ? i18n::trArgs("Отправить код ещё раз через {n} с", {{"n", seconds}})
                                     : i18n::tr("Отправить код ещё раз"));
        // With 42 seconds left the label counts down and the button is off; at 0 it is on unless
        // something is busy. Both conditions are joined here, which is why this button is not a
        // sideButton: a second refresh would overwrite the first.
        resend->setEnabled(seconds == 0 && !model.buttonsBusy());
    });
    return form;
}

/// The e-mail and a password over their button. Enter after the e-mail goes on to a password that is still missing.
QWidget* credentials(SignInModel model, Text passwordLabel, Button* submit)
{
    // Made before the e-mail field, whose Enter needs it, although it stands below that field in
    // the column.
    auto* password =
        boundField(model, model.flow.fields.password,
                   {.label = std::move(passwordLabel), .icon = Icon::lockOutline, .onSubmit = clicking(submit)});
    auto* email = emailField(model, [=] { password->text().isEmpty() ? password->setFocus() : submit->click(); });
    return column(kSpacing, {email, named(password->password(false), "password"), submit});
}

// Both wordings bind to fields.link and call submitLink, so what is typed in one form is also in
// the other. Errors come from linkError and show on the field, not in an errorLine.
QWidget* inviteOrLinkForm(SignInModel model, Text leadText, TextField::Options options)
{
    SignInFlow& flow = model.flow;
    auto* submit =
        named(withHeight(filledButton("Продолжить"_tr, [&flow] { flow.submitLink(); }), 44), "sign in submit");
    auto* paste = iconButton(Icon::contentPaste, "Вставить из буфера"_tr,
                             [&flow] { flow.pasteCode(QGuiApplication::clipboard()->text()); });
    // These two replace whatever the caller put into the options.
    options.autofocus = true;
    options.onSubmit = clicking(submit);
    auto* field = boundField(model, flow.fields.link, std::move(options));
    field->trailing(named(paste->compact()->tint(color::kMuted), "paste"));
    field->edit()->setInputMethodHints(Qt::ImhUrlCharactersOnly);

    auto* form = column(kSpacing, {lead(std::move(leadText)), named(field, "invite or link"), submit});
    // Only a subscription being applied makes this button busy; flow.busy() plays no part, unlike
    // in actionButton.
    model.keepFresh(form, [=, &flow] {
        field->setError(flow.linkError());
        submit->setBusy(model.subscription.subscriptionBusy());
    });
    return form;
}

}  // namespace

// Both steps exist from the start, and codeEmail alone picks the page: 1 while there is one, 0
// otherwise. Whatever sets or clears it moves the form.
QWidget* codeForm(SignInModel model)
{
    auto* steps = new Stack({codeRequest(model), codeEntry(model)});
    model.keepFresh(steps, [=] { steps->setCurrent(model.flow.codeEmail() ? 1 : 0); });
    return steps;
}

QWidget* passwordForm(SignInModel model)
{
    SignInFlow& flow = model.flow;
    auto* submit = actionButton(model, "Войти"_tr, [&flow] { flow.signInWithPassword(); });
    auto* notice = named(label({}, type::kBody.in(color::kSuccess))->centered(), "sign in notice");
    auto* forgot = sideButton(model, "Забыли пароль?"_tr, [&flow] { flow.requestPasswordReset(); });
    // The notice is a text of the flow apart from its error, so the form has a line for each.
    model.keepFresh(notice, [notice, &flow] { notice->setText(flow.notice()); });
    return column(kSpacing, {lead("Почта и пароль от личного кабинета. Пароль приложение не сохраняет."_tr),
                             credentials(model, "Пароль"_tr, submit), notice, errorLine(model),
                             named(forgot, "forgot password")});
}

// Binds to the same e-mail and password strings as passwordForm, so a user who goes over to the
// other form finds them filled in.
QWidget* registrationForm(SignInModel model)
{
    SignInFlow& flow = model.flow;
    auto* submit = actionButton(model, "Зарегистрироваться"_tr, [&flow] { flow.registerAccount(); });
    auto* back =
        sideButton(model, "У меня уже есть аккаунт"_tr, [&flow] { flow.showSignInStage(SignInFlow::Stage::start); });
    return column(kSpacing,
                  {lead("Новый аккаунт в личном кабинете KivoVPN. На почту придёт письмо для подтверждения."_tr),
                   credentials(model, "Придумайте пароль"_tr, submit), errorLine(model), named(back, "have account")});
}

QWidget* inviteForm(SignInModel model)
{
    return inviteOrLinkForm(model, "Введите код приглашения, который вам дали"_tr,
                            {.label = "Код приглашения"_tr, .hint = "ABCD-EFGH", .icon = Icon::vpnKey});
}

QWidget* linkForm(SignInModel model)
{
    return inviteOrLinkForm(model, "Вставьте ссылку подписки из Telegram-бота или личного кабинета"_tr,
                            {.label = "Ссылка подписки"_tr, .hint = "https://…", .icon = Icon::link});
}

}  // namespace kivo::ui
