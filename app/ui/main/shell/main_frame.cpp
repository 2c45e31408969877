/*
 * Stacks the banners, the pager and the tab bar, and keeps the last two in step. Tab taps, swipes
 * and the window's back request go through goToPage(), which moves both. A new size of the pager
 * or a new wanted height of the home page leads to one deferred call of onHeight_.
 */
#include "app/ui/main/shell/main_frame.h"

#include "app/ui/account/devices/devices_page.h"
#include "app/ui/account/overview/account_page.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/home/home_page.h"
#include "app/ui/main/settings/settings_page.h"
#include "app/ui/main/shell/pager.h"
#include "app/ui/shared/update/update_banner.h"

namespace kivo::ui {
namespace {

QWidget* newDeviceBanner(AppController& controller)
{
    const TextStyle style = type::kBody.bold().in(color::kSuccess);
    auto* open =
        tappable(row(8, {icon(Icon::devices, 18, style.color), label("Подключено новое устройство"_tr, style)->lines(1),
                         icon(Icon::chevronRight, 18, style.color)})
                     ->pad(12, 0, 0, 0),
                 [&controller] { spawn(confirmAndRefreshSubscription(controller)); });
    auto* dismiss =
        iconButton(Icon::close, "Скрыть"_tr, [&controller] { controller.settings.set(&Settings::devicesNew, false); });
    auto* panel = row(0, {aligned(expanded(named(open, "new device open")), Align::fill),
                          named(dismiss->compact()->tint(color::kMuted), "new device dismiss"), gap(4)})
                      ->on(surface::tinted(style.color, 0.12, 0.55));

    auto* banner = new Reveal(padded({16, 8, 16, 0}, withHeight(named(panel, "new device banner"), 40)));
    // Dismissing the banner only clears the devicesNew flag; it is this check that closes it. A
    // pending account counts as well as a signed-in one.
    keepFresh(banner, [banner, &controller] {
        const bool hasAccount = controller.settings.signedIn() || controller.account.pendingAccount();
        banner->setOpen(controller.settings.devicesNew && hasAccount);
    }).onChanged(controller.state);
    return banner;
}

}  // namespace

MainFrame::MainFrame(AppController& controller, std::function<void(int)> onHeight) : onHeight_(std::move(onHeight))
{
    header_ = add(column(0, {new UpdateBanner(controller.context, controller.updater), newDeviceBanner(controller)}));
    // The pages stand in the order of Tab, whose values goToPage() uses as indexes. The pager
    // makes its first page while it is constructed, so home_ is set before the handlers below need
    // it.
    pager_ = add(expanded(new Pager({[this, &controller] { return makeHomePage(controller); },
                                     [&controller] { return new AccountPage(controller); },
                                     [&controller] { return new SettingsPage(controller); }})));
    tabBar_ = add(new TabBar([this](Tab page) { goToPage(page); }));

    pager_->onSwiped = [this](int index) { goToPage(Tab(index)); };
    QObject::connect(Window::instance(), &Window::backRequested, this, [this] { goToPage(Tab::home); });
    onResize(this, [this](QSize size) { home_->setFrameSize(size); });
    onResize(pager_, [this](QSize) { reportHeightSoon(); });
}

QWidget* MainFrame::makeHomePage(AppController& controller)
{
    home_ = new HomePage(controller);
    QObject::connect(home_, &HomePage::wantedHeightChanged, this, &MainFrame::reportHeightSoon);
    return home_;
}

void MainFrame::goToPage(Tab page)
{
    tabBar_->setCurrent(page);
    pager_->slideTo(int(page));
}

// Requests that come while the timer is pending are folded into one report. The heights are read
// when it fires, so the report has the latest ones.
void MainFrame::reportHeightSoon()
{
    if (!report_.active())
        report_.startOnce(0ms,
                          [this] { onHeight_(heightFor(header_, width()) + home_->wantedHeight() + TabBar::kHeight); });
}

}  // namespace kivo::ui
