/*
 * Lays out the account tab as one scrolling column whose widgets are built once and then updated
 * in place. The subscription card and the sharing group refresh their own texts and visibility on
 * a state change, while the page itself only shows or hides the linked contacts and the sign-out
 * group. Dialogs and sign-in run as coroutines started with `spawn`. The callbacks refer to the
 * controller, which must outlive the page.
 */
#include "app/ui/account/overview/account_page.h"

#include "app/ui/account/devices/devices_page.h"
#include "app/ui/account/linking/account_links_card.h"
#include "app/ui/account/overview/account_actions.h"
#include "app/ui/account/sign_in/sign_in_page.h"
#include "app/ui/kit/kit.h"
#include "app/ui/shared/format.h"
#include "common/operator_profile.h"

namespace kivo::ui {
namespace {

constexpr int kPageWidth = 388;
constexpr int kButtonHeight = 48;

QString expiryText(std::optional<Time> expiry)
{
    if (!expiry)
        return i18n::tr("Подписка без срока");
    return i18n::trArgs(*expiry < now() ? "Подписка истекла {date}" : "Подписка до {date}",
                        {{"date", formatDate(*expiry)}});
}

/// The tariff, the term and the owner, as far as they are known.
QStringList subscriptionFacts(const Settings& settings, std::optional<Time> expiry)
{
    // An empty session stands in for a missing account, so the optional fields below can be read
    // without another check.
    const AccountSession account = settings.account.value_or(AccountSession());
    // Last resort for the owner's name. When signed in it is empty, so that an unnamed owner is
    // dropped from the list instead of being described as a user of a link.
    const QString nobody = settings.signedIn() ? QString() : i18n::tr("Подписка по ссылке");
    // The order matters: `subscriptionCard` takes the first fact as its title and joins the rest.
    // A link without a tariff or an expiry gives the title "Подписка без срока" and the detail
    // "Подписка по ссылке".
    QStringList facts{account.tariff.value_or(QString()), expiryText(expiry),
                      account.telegramName.value_or(account.email.value_or(nobody))};
    // Unknown facts go, but the expiry text is there in every case, so the caller's `takeFirst`
    // has something to take.
    facts.removeAll(QString());
    return facts;
}

QString deviceCountText(const std::optional<AccountSession>& account)
{
    if (!account || !account->devicesUsed)
        return {};
    // An empty optional compares as less than any number, so a missing limit ends here too and the
    // dereference below has a value. With 3 devices, no limit or a limit of 0 gives "3", and a
    // limit of 5 gives "3 из 5".
    if (account->deviceLimit < 1)
        return QString::number(*account->devicesUsed);
    return i18n::trArgs("{n} из {limit}", {{"n", *account->devicesUsed}, {"limit", *account->deviceLimit}});
}

// `account` is a reference held while the dialog is open, so it must outlive the coroutine.
Task<> confirmSignOut(Account& account)
{
    const auto confirmed = co_await showMessageDialog(
        "Выйти из аккаунта?"_tr,
        "VPN отключится, а ссылка подписки будет удалена с этого устройства. Чтобы пользоваться приложением, нужно "
        "будет войти заново."_tr,
        "Выйти"_tr);
    // Only an explicit yes signs out; any other result of the dialog leaves the account as it is.
    if (confirmed == true)
        co_await account.signOut();
}

QWidget* sectionTitle(Text text)
{
    return padded({16, 6, 16, 6}, label(std::move(text), type::kLabel.muted()));
}

/// A row of a `rowsCard` that leads somewhere.
class AccountActionTile : public Tappable {
public:
    // `tint` colours the icon and the title together; without it they take the accent and the
    // normal text colour. The note and the chevron keep their own colours.
    AccountActionTile(Icon symbol, const Text& title, Action action, std::optional<QColor> tint = std::nullopt)
        : Tappable(nullptr, std::move(action)), note_(label({}, type::kCaption)->lines(1))
    {
        auto* name = label(title, type::kBody.semibold().in(tint.value_or(color::kText)))->lines(1);
        // The title takes the spare width, which pushes the note and the chevron to the right
        // edge.
        setOnlyChild(this, row(0, {ui::icon(symbol, 20, tint.value_or(color::kAccent)), gap(14), expanded(name), gap(8),
                                   note_, gap(6), ui::icon(Icon::chevronRight, 20, color::kMuted)})
                               ->pad(14, 12, 14, 12));
        on({.radius = radius::kCard - 4});
        keepFresh(this, [this, title] { setAccessibleName(title()); });
    }

    void setNote(const QString& note) { note_->setText(note); }

private:
    Label* note_;
};

QWidget* subscriptionCard(AppController& controller)
{
    constexpr int kSpacing = 12;
    auto* title = label({}, type::kTitle.bold())->lines(1);
    auto* details = label({}, type::kCaption)->lines(2);
    auto* signIn =
        named(tonalButton("Войти"_tr, [&controller] { spawn(showSignInPage(controller)); }), "account sign in");
    auto* info = row(kSpacing, {expanded(column(1, {title, details})), signIn});
    auto* card = row(kSpacing, {icon(Icon::person, 24, color::kAccent)->onTile(44), expanded(info)});
    // The title is given whole: where it does not fit beside the button, the button goes under it.
    const auto placeSignIn = [=](int infoWidth) {
        // The gap counts as well: a title of 150 and a button of 80 need an `info` at least 242
        // wide to stand side by side.
        const bool beside = preferredWidth(title) <= infoWidth - kSpacing - preferredWidth(signIn);
        aligned(signIn, beside ? Align::center : Align::start);
        info->setFlex({beside ? Flex::Direction::row : Flex::Direction::column, beside ? kSpacing : 8});
    };
    onResize(info, [=](QSize size) { placeSignIn(size.width()); });
    keepFresh(card, [=, &controller] {
        QStringList facts =
            subscriptionFacts(controller.settings, controller.servers.subscription.subscriptionInfo().expiry);
        title->setText(facts.takeFirst());
        details->setText(facts.join(" · "));
        setShown(signIn, !controller.settings.signedIn());
        // A new title or a button that comes or goes can change the layout without any resize of
        // `info`, so the placing is repeated after both are set.
        placeSignIn(info->width());
    }).onChanged(controller.state);
    return named(card->on(surface::kCard)->pad(12), "account subscription");
}

QWidget* sharingGroup(AppController& controller)
{
    auto* devices = new AccountActionTile(Icon::devices, "Устройства"_tr,
                                          [&controller] { spawn(confirmAndRefreshSubscription(controller)); });
    // The tile starts without an action because the menu is built on the tile, and the action
    // needs the menu.
    auto* share = new AccountActionTile(Icon::groupAdd, "Поделиться подпиской"_tr, {});
    auto* menu = new PopupMenu(share, [&controller] { return shareMenuItems(controller); });
    // The menu opens at the tile's bottom edge, 16 in from its left. The point is mapped at each
    // tap, since the page scrolls.
    share->setAction([=] { menu->openAt(share->mapToGlobal(QPoint(16, share->height()))); });

    // The gap belongs to the group, so it disappears along with the rows when there is no account.
    auto* group = column(0, {gap(8), rowsCard({named(devices, "account devices"), named(share, "invite")})});
    keepFresh(group, [=, &controller] {
        devices->setNote(deviceCountText(controller.settings.account));
        setShown(share, controller.settings.signedIn());
        setShown(group, controller.cabinetCalls.hasAccount());
    }).onChanged(controller.state);
    return group;
}

}  // namespace

AccountPage::AccountPage(AppController& controller)
{
    auto* renew = filledButton("Продлить подписку"_tr, [&controller] { openRenewal(controller); }, Icon::autorenew);
    // The heading shares a column with the card so that one `setShown` hides both.
    auto* links = column(0, {sectionTitle("Почта и Telegram"_tr), new AccountLinksCard(controller)});
    auto* support = tonalButton(
        "Написать в поддержку"_tr, [&controller] { controller.desktop.openLinkText(operator_profile::kSupportUrl); },
        Icon::supportAgent);
    auto* signOut = new AccountActionTile(
        Icon::logout, "Выйти из аккаунта"_tr, [&controller] { spawn(confirmSignOut(controller.account)); },
        color::kError);
    auto* signOutGroup = padded({0, 16, 0, 0}, rowsCard({named(signOut, "account sign out")}));

    auto* content =
        column(0, {subscriptionCard(controller), gap(8), withHeight(named(renew, "account renew"), kButtonHeight),
                   sharingGroup(controller), links, sectionTitle("Поддержка"_tr),
                   withHeight(named(support, "support tickets"), kButtonHeight), signOutGroup, gap(8)});
    // The width limit lies inside the scroll area, so only the content is narrowed, and the
    // padding comes on top of the limit.
    add(expanded(scrolling(limited(kPageWidth, content)->pad(16, 16, 16, 24))));
    keepFresh(this, [=, &settings = controller.settings] {
        // The contacts need only a stored account, while signing out needs `signedIn`; the two are
        // asked separately. Renewal and support stay visible in every state.
        setShown(links, settings.account.has_value());
        setShown(signOutGroup, settings.signedIn());
    }).onChanged(controller.state);
}

}  // namespace kivo::ui
