#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"
#include "app/ui/main/shell/tab_bar.h"

namespace kivo::ui {

class HomePage;
class Pager;

/// The window's body once there is a subscription: the banners, the three pages and the tab bar.
class MainFrame : public Box {
public:
    /// `onHeight` is told how high the frame would have to be to show all of the home page.
    MainFrame(AppController& controller, std::function<void(int)> onHeight);

    void goToPage(Tab page);

private:
    QWidget* makeHomePage(AppController& controller);
    void reportHeightSoon();

    std::function<void(int)> onHeight_;
    Box* header_;
    HomePage* home_ = nullptr;
    Pager* pager_;
    TabBar* tabBar_;
    Timer report_;
};

}  // namespace kivo::ui
