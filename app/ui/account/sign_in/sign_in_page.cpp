/*
 * Builds the sign-in page: a card over a sketch of the window, with a stack that has a page for
 * each stage and one for waiting. The flow decides what is shown: buttons and goBack change it,
 * its change runs refresh, and refresh picks the page, the title and the visible parts of the
 * header. Whether there is a `close` action separates the page over the main window from the one
 * that is the window's content.
 */
#include "app/ui/account/sign_in/sign_in_page.h"

#include "app/ui/account/devices/devices_page.h"
#include "app/ui/account/sign_in/method_choice.h"
#include "app/ui/account/sign_in/sign_in_forms.h"
#include "app/ui/account/sign_in/wait_view.h"
#include "app/ui/account/sign_in/window_sketch.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

using Stage = SignInFlow::Stage;

constexpr int kCardWidth = 420;
constexpr int kBackWidth = 48;
/// The pages of the card are the stages in their order, and then this one.
constexpr int kWaitPage = int(Stage::link) + 1;

// A wait goes before the stage, as it does in refresh, so the title and the page agree.
Text titleOf(const SignInFlow& flow)
{
    if (const auto& wait = flow.wait())
        return wait->telegram ? "Вход через Telegram"_tr : "Вход через Google"_tr;

    switch (flow.stage()) {
    case Stage::code:
        return "Одноразовый код"_tr;
    case Stage::password:
        return "Войти с паролем"_tr;
    case Stage::registration:
        return "Регистрация"_tr;
    case Stage::invite:
        return "Вход по приглашению"_tr;
    case Stage::link:
        return "Вход по ссылке"_tr;
    case Stage::start:
        break;
    }
    return "Вход в KivoVPN"_tr;
}

}  // namespace

// The body relies on flow_ and close_ being set already, because makeCard reads both.
SignInPage::SignInPage(AppController& controller, Action close)
    : flow_(controller.context, controller.cabinetClient, controller.account, controller.servers.subscription,
            controller.grants, [&controller] { return askYesNo(controller, true); }),
      close_(std::move(close))
{
    // The card's top stays where it is while its content changes, and a tall window has the card near its middle.
    auto* margins = column(0, {limited(kCardWidth, makeCard(controller))});
    // A height of 1000 gives a top margin of (1000 - 600) / 2 = 200; a height of 640 would give 20
    // and is raised to 24.
    onResize(this, [margins](QSize size) { margins->pad(16, std::max(24, (size.height() - 600) / 2), 16, 24); });
    add(expanded(new WindowSketch))->add(expanded(scrolling(margins)));

    // An overlay gets its steps back from the layer's close action in showSignInPage, so only the
    // window's own page listens to the window.
    if (close_)
        QObject::connect(&flow_, &SignInFlow::signedIn, this, close_);
    else
        QObject::connect(Window::instance(), &Window::backRequested, this, &SignInPage::goBack);
    keepFresh(this, [this] { refresh(); }).onChanged(flow_);
}

QWidget* SignInPage::makeCard(AppController& controller)
{
    logo_ = padded({0, 4, 0, 4}, centered(logo(52)));
    back_ = named(iconButton(Icon::arrowBack, "Назад"_tr, [this] { goBack(); }), "sign in back");
    title_ = named(label({}, type::kHeadline.bold())->centered(), "sign in title");
    subtitle_ = label("Выберите удобный способ"_tr, type::kBody.muted())->centered();
    // The gap on the right is as wide as the back button's box on the left, which keeps the title
    // centred. The box keeps its width while the button is hidden.
    auto* titleRow = row(0, {withWidth(row(0, {back_}), kBackWidth), expanded(title_), gap(kBackWidth)});
    titleRow->setMinimumHeight(40);

    const SignInModel model{flow_, controller.servers.subscription, controller.state};
    // The order must follow the values of Stage, with the wait view last: refresh uses int(stage)
    // and kWaitPage as indices.
    content_ =
        new Stack({methodChoice(model, bool(close_)), codeForm(model), passwordForm(model), registrationForm(model),
                   inviteForm(model), linkForm(model), waitView(flow_, controller.desktop)});
    return named(card(0, {logo_, titleRow, subtitle_, gap(16), content_})->pad(20, 16, 20, 20), "login card");
}

// A wait is left first and the stage under it stays. At the start without `close` there is nowhere
// to go, and nothing happens.
void SignInPage::goBack()
{
    if (flow_.wait())
        flow_.leaveSignInWait();
    else if (flow_.stage() != Stage::start)
        flow_.showSignInStage(Stage::start);
    else if (close_)
        close_();
}

void SignInPage::refresh()
{
    content_->setCurrent(flow_.wait() ? kWaitPage : int(flow_.stage()));

    // Asks for the page shown, not the stage: a wait begun at the start stage must still have the
    // back button.
    const bool atStart = content_->current() == int(Stage::start);
    setShown(logo_, atStart);
    setShown(subtitle_, atStart);
    setShown(back_, !atStart || close_);
    title_->setText(titleOf(flow_));
}

Task<> showSignInPage(AppController& controller)
{
    auto* layer = new Page;
    auto* page = new SignInPage(controller, [layer] { layer->finish(); });
    setOnlyChild(layer, page);
    // A request to close the layer is one step back, so it leaves a wait or a form first. Only
    // from the start does goBack call `close`, which finishes the layer.
    layer->setCloseAction([page] { page->goBack(); });
    co_await showDialog(layer);
}

}  // namespace kivo::ui
