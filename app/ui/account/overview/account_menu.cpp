/*
 * Builds the summary card: a row of three stat tiles, a bar of action buttons and the link
 * reminder. The tiles and the bar keep no figures of their own; each registers a refresh with
 * `keepFresh` that reads the controller again whenever its state changes. Menus are handed over as
 * functions that build their items on demand, so the entries follow the current sign-in and
 * expiry. The callbacks hold the controller or its members by reference, so it must outlive the
 * card.
 */
#include "app/ui/account/overview/account_menu.h"

#include "app/ui/account/devices/devices_page.h"
#include "app/ui/account/invites/invites_dialog.h"
#include "app/ui/account/linking/link_reminder_view.h"
#include "app/ui/account/overview/account_actions.h"
#include "app/ui/account/overview/stat_tile.h"
#include "app/ui/account/overview/term.h"
#include "app/ui/account/sign_in/sign_in_page.h"
#include "app/ui/kit/kit.h"
#include "app/ui/shared/traffic/traffic_stats_sheet.h"
#include "common/operator_profile.h"

namespace kivo::ui {
namespace {

using MenuItems = std::vector<PopupMenuItem>;

// Serves as the bar's padding and as the gap between its parts, and is also taken off the corner
// radius of the buttons, so the three change together.
constexpr int kBarInset = 3;

std::optional<Time> expiryOf(const AppController& controller)
{
    return controller.servers.subscription.subscriptionInfo().expiry;
}

// Used both as the whole menu of the term tile and as the entry that `mainItems` puts first when
// the end is near.
PopupMenuItem renewItem(AppController& controller)
{
    return {"renew", Icon::autorenew, "Продлить подписку"_tr, [&controller] { openRenewal(controller); }};
}

// The two conditions are independent, so the list may hold both entries, one or none. With none,
// `AccountStatTile::setStat` leaves the tile without an action and a chevron.
MenuItems devicesItems(AppController& controller)
{
    MenuItems items;
    if (controller.cabinetCalls.hasAccount()) {
        items.push_back({"devices", Icon::devices, "Управлять устройствами"_tr,
                         [&controller] { spawn(confirmAndRefreshSubscription(controller)); }});
    }
    if (controller.settings.signedIn()) {
        items.push_back({"connect device", Icon::addLink, "Подключить устройство"_tr,
                         [&controller] { spawn(showInvitesDialog(controller, InviteKind::subscription)); }});
    }
    return items;
}

MenuItems mainItems(AppController& controller)
{
    // Both helpers return an action that keeps its own copy of the link, since it runs long after
    // this function has returned. `pay` goes through `openPaymentPage`, which also watches for a
    // payment, while `open` merely opens the link.
    const auto pay = [&controller](QString link) { return [&controller, link] { openPaymentPage(controller, link); }; };
    const auto open = [&desktop = controller.desktop](QString link) {
        return [&desktop, link] { desktop.openLinkText(link); };
    };
    MenuItems items{{"cabinet", Icon::person, "Кабинет"_tr, pay(cabinetPage())},
                    {"bot", Icon::send, "Телеграм Бот"_tr, pay(operator_profile::kBotUrl)},
                    {"shop", Icon::storefront, "KivoShop", open(operator_profile::kShopUrl)},
                    {"support", Icon::supportAgent, "Поддержка"_tr, open(operator_profile::kSupportUrl)}};
    // Whole days are compared: 6 days and 23 hours count as 6 and bring the entry up, exactly 7
    // days do not. An expired term counts as 0 and keeps the entry; a term without an end never
    // shows it.
    if (const auto expiry = expiryOf(controller); expiry && daysLeft(*expiry, now()) < 7)
        items.insert(items.begin(), renewItem(controller));
    return items;
}

QWidget* termTile(AppController& controller)
{
    auto* tile = new AccountStatTile("Срок"_tr, [&controller] { return MenuItems{renewItem(controller)}; });
    // State changes alone would leave the countdown standing, so the tile is also paced by the
    // term. `termTickPeriod` gives no period for an endless or expired term or with 7 whole days
    // or more left.
    keepFresh(tile, [tile, &controller] { tile->setStat(termStat(expiryOf(controller), now())); })
        .onChanged(controller.state)
        .paced([&controller] { return termTickPeriod(expiryOf(controller), now()); });
    return named(tile, "expire tile");
}

QWidget* trafficTile(AppController& controller)
{
    const PopupMenuItem stats{"stats", Icon::barChart, "Статистика трафика"_tr,
                              [&controller] { showTrafficStatsSheet(controller); }};
    auto* tile = new AccountStatTile("Трафик"_tr, [stats] { return MenuItems{stats}; });
    keepFresh(tile, [tile, &subscription = controller.servers.subscription] {
        tile->setStat(trafficStat(subscription.subscriptionInfo()));
    }).onChanged(controller.state);
    return named(tile, "traffic bar");
}

QWidget* devicesTile(AppController& controller)
{
    auto* tile = new AccountStatTile("Устройства"_tr, [&controller] { return devicesItems(controller); });
    // `account` refers to the optional itself, so a later sign-in or sign-out is seen at the next
    // refresh.
    keepFresh(tile, [tile, &account = controller.settings.account, &subscription = controller.servers.subscription] {
        // The count is dereferenced only when this holds. Without an account or a known count the
        // tile is hidden and its last figure is left as it was.
        const bool counted = account && account->devicesUsed;
        setShown(tile, counted);
        if (counted)
            tile->setStat(devicesStat(*account->devicesUsed, account->deviceLimit, subscription.atDeviceLimit()));
    }).onChanged(controller.state);
    return named(tile, "devices tile");
}

/// An icon over a label, filled with the accent when `primary`.
Tappable* actionButton(Icon symbol, const Text& text, bool primary = false)
{
    const TextStyle style = type::kSmall.semibold().in(primary ? color::kOnAccent : color::kMuted);
    auto* content =
        column(3, {icon(symbol, 20, primary ? color::kOnAccent : color::kAccent), label(text, style)->lines(1)});
    // The action is left empty because callers set it afterwards: a menu needs the finished button
    // as its anchor.
    auto* button = tappable(content->align(Align::center)->justify(Align::center)->pad(4, 0), {});
    keepFresh(button, [button, text] { button->setAccessibleName(text()); });
    return button->on({.fill = primary ? color::kAccent : color::kClear, .radius = radius::kControl - kBarInset})
        ->washed({.hover = 0.14, .press = 0.14});
}

Tappable* menuButton(Icon symbol, const Text& text, std::function<MenuItems()> items)
{
    Tappable* button = actionButton(symbol, text);
    // The capture creates the menu once, when the action is set; each tap reopens that same menu,
    // which takes its items from `items`.
    button->setAction([menu = new PopupMenu(button, std::move(items))] { menu->openBelowAnchor(); });
    return button;
}

QWidget* actionBar(AppController& controller)
{
    auto* signIn = named(actionButton(Icon::login, "Войти"_tr, true), "sign in button");
    signIn->setAction([&controller] { spawn(showSignInPage(controller)); });
    setTooltip(signIn,
               "Войдите, если у вас есть свой аккаунт. Если вы пользуетесь чужой ссылкой, входить не требуется"_tr,
               [](const PopupGeometry& geometry) { return popupOffset(geometry, 16); });
    auto* menu = menuButton(Icon::menu, "Меню"_tr, [&controller] { return mainItems(controller); });
    auto* share =
        menuButton(Icon::groupAdd, "Поделиться подпиской"_tr, [&controller] { return shareMenuItems(controller); });
    // Two dividers are needed because the menu button stays while its neighbours swap. Signed out,
    // the bar reads sign in, divider, menu; signed in, it reads menu, divider, share. One divider
    // is shown in either case.
    auto* afterSignIn = named(divider(Qt::Vertical), "action divider");
    auto* beforeShare = named(divider(Qt::Vertical), "action divider");

    auto* bar = row(kBarInset, {expanded(signIn, 2), afterSignIn, expanded(named(menu, "menu button"), 2), beforeShare,
                                expanded(named(share, "invite button"), 3)});
    keepFresh(bar, [=, &settings = controller.settings] {
        const bool signedIn = settings.signedIn();
        for (QWidget* part : Widgets{signIn, afterSignIn})
            setShown(part, !signedIn);
        for (QWidget* part : Widgets{beforeShare, share})
            setShown(part, signedIn);
    }).onChanged(controller.state);
    return withHeight(bar->align(Align::fill)->on(surface::kInset)->pad(kBarInset), 52);
}

}  // namespace

AccountMenu::AccountMenu(AppController& controller)
{
    // The tiles divide the width as 10 : 13 : 10; the traffic value is the long one, holding two
    // amounts and a unit.
    auto* tiles = row(6, {expanded(termTile(controller), 10), expanded(trafficTile(controller), 13),
                          expanded(devicesTile(controller), 10)});
    add(column(8, {tiles, actionBar(controller), new LinkReminderView(controller)})->on(surface::kBlock)->pad(10));
}

}  // namespace kivo::ui
