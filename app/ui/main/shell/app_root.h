#pragma once

#include "app/ui/account/links/link_dispatcher.h"
#include "app/ui/kit/window.h"
#include "app/ui/main/shell/shell_controller.h"

namespace kivo::ui {

/// The whole of the window: the title bar over nothing while the settings load, then over the sign-in page or, with a
/// subscription, the main frame.
class AppRoot : public Window {
public:
    AppRoot(AppController& controller, ShellController& shell);

private:
    enum class Content { nothing, signIn, mainFrame };

    Content wantedContent() const;
    void refresh();

    AppController& controller_;
    ShellController& shell_;
    LinkDispatcher links_{controller_};
    Content shown_ = Content::nothing;
};

}  // namespace kivo::ui
