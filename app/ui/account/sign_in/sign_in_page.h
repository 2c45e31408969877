#pragma once

#include "app/account/pages/sign_in_flow.h"
#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

class Label;
class Stack;

/// The card that leads a user to a subscription, over a blurred picture of the main window.
class SignInPage : public Box {
public:
    /// Without `close` the page is the window's content and offers every way in. With it, the page lies over the main
    /// window, offers only the ways into an account, and calls `close` after a sign-in or a step back from its start.
    explicit SignInPage(AppController& controller, Action close = {});

    /// One step back: out of a wait, from a form to the methods, or off the page.
    void goBack();

private:
    QWidget* makeCard(AppController& controller);
    void refresh();

    SignInFlow flow_;
    Action close_;
    QWidget* logo_ = nullptr;
    QWidget* back_ = nullptr;
    Label* title_ = nullptr;
    Label* subtitle_ = nullptr;
    Stack* content_ = nullptr;
};

/// Opens the page over the main window. Ends when it is closed.
Task<> showSignInPage(AppController& controller);

}  // namespace kivo::ui
