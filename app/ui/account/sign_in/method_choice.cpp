/*
 * Lays out the ways to sign in: a grid of large tiles, an error line and a second group of plainer
 * buttons. A tap either moves the flow to another stage or starts the Google or Telegram sign-in
 * directly. The buttons refer to the flow, which must outlive them, and one refresh blocks both
 * groups while the model is busy.
 */
#include "app/ui/account/sign_in/method_choice.h"

#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

using Stage = SignInFlow::Stage;

constexpr int kIconSize = 26;

QWidget* methodButton(const QString& identifier, QWidget* mark, Text title, Text subtitle, Action action)
{
    auto* content = column(2, {aligned(mark, Align::center), gap(4), label(title, type::kLabel.bold())->centered(),
                               label(std::move(subtitle), type::kCaption)->centered()});
    auto* button = tappable(content->pad(6, 14), std::move(action))->on(surface::kTile);
    keepFresh(button, [=] { button->setAccessibleName(title()); });
    return named(button, identifier);
}

/// Rows of two equal buttons; an odd last one takes its whole row.
Box* methodGrid(const Widgets& buttons)
{
    auto* grid = column(8);
    Box* pair = nullptr;
    for (size_t index = 0; index < buttons.size(); ++index) {
        // An even index opens a new row and an odd one fills it. Three buttons thus give a row of
        // two and a row of one, and an empty list gives an empty grid.
        if (index % 2 == 0)
            pair = grid->add(row(8)->align(Align::fill));
        pair->add(expanded(buttons[index]));
    }
    return grid;
}

QWidget* dividerLabel(Text text)
{
    const auto rule = [] { return expanded(column(0, {divider()})); };
    return row(12, {rule(), label(std::move(text), type::kCaption)->lines(1), rule()});
}

}  // namespace

QWidget* methodChoice(SignInModel model, bool accountOnly)
{
    SignInFlow& flow = model.flow;
    // The stage is copied into the action, which runs after `goTo` itself is gone; the flow is
    // only referred to.
    const auto goTo = [&flow](Stage stage) { return [&flow, stage] { flow.showSignInStage(stage); }; };
    const auto mark = [](Icon picture) { return icon(picture, kIconSize, color::kAccent); };

    Widgets methods{methodButton("method code", mark(Icon::mailOutline), "Одноразовый код"_tr, "придёт на почту"_tr,
                                 goTo(Stage::code)),
                    methodButton(
                        "method password", mark(Icon::vpnKey), [] { return i18n::trCtx("Войти с паролем", "плитка"); },
                        "забыли — восстановим"_tr, goTo(Stage::password)),
                    methodButton("method google", new GoogleGlyph(kIconSize), "Google", "через аккаунт Google"_tr,
                                 [&flow] { flow.signInWithGoogle(); })};
    Widgets others{
        named(outlinedButton("Telegram", [&flow] { flow.signInWithTelegram(); }, Icon::telegram), "method telegram")};
    QWidget* registration = nullptr;
    // Code, link and registration are offered only when an account is not required. That makes
    // four tiles and two other ways, against three and one with `accountOnly`, where
    // `registration` stays null.
    if (!accountOnly) {
        methods.push_back(
            methodButton("method invite", mark(Icon::qrCode2), "Код или QR"_tr, "от друга"_tr, goTo(Stage::invite)));
        others.push_back(named(outlinedButton("По ссылке"_tr, goTo(Stage::link), Icon::link), "method link"));
        registration =
            named(textButton("Нет аккаунта? Зарегистрироваться"_tr, goTo(Stage::registration)), "method register");
    }

    auto* grid = methodGrid(methods);
    auto* rest = column(8, {dividerLabel("другие способы"_tr), methodGrid(others), registration});
    auto* choice = column(16, {grid, errorLine(model), rest});
    model.keepFresh(choice, [=] {
        // The error line lies between the two groups and is left out, so it is not disabled with
        // them.
        grid->setEnabled(!model.buttonsBusy());
        rest->setEnabled(!model.buttonsBusy());
    });
    return choice;
}

}  // namespace kivo::ui
