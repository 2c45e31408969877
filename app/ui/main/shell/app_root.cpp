/*
 * Keeps the window's content in step with the app's state. A state change runs refresh(), which
 * sets the tint and replaces the page only when wantedContent() gives a new answer. Links that the
 * shell receives go to the dispatcher whichever page is up.
 */
#include "app/ui/main/shell/app_root.h"

#include "app/ui/account/sign_in/sign_in_page.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/shell/main_frame.h"
#include "app/ui/main/shell/title_bar.h"

namespace kivo::ui {

AppRoot::AppRoot(AppController& controller, ShellController& shell) : controller_(controller), shell_(shell)
{
    setTitleBar(new TitleBar(shell, controller.updater));
    QObject::connect(&shell, &ShellController::linkReceived, &links_, &LinkDispatcher::openLink);
    keepFresh(this, [this] { refresh(); }).onChanged(controller.state);
}

AppRoot::Content AppRoot::wantedContent() const
{
    if (!controller_.state.settingsLoaded())
        return Content::nothing;
    return controller_.settings.subscriptionUrl ? Content::mainFrame : Content::signIn;
}

void AppRoot::refresh()
{
    const bool connected = controller_.connection.status() == VpnStatus::connected;
    setTint(alpha(color::kAccent, connected ? 0.14 : 0.08));

    // exchange() stores the new answer and compares the old one with it, so a refresh that wants
    // the same page leaves the present one and its state alone.
    if (const Content wanted = wantedContent(); std::exchange(shown_, wanted) == wanted)
        return;
    if (shown_ == Content::signIn) {
        setContent(new SignInPage(controller_));
    } else {
        const auto reportHeight = [this](int height) { shell_.reportContentHeight(height + TitleBar::kHeight); };
        setContent(new MainFrame(controller_, reportHeight));
    }
}

}  // namespace kivo::ui
