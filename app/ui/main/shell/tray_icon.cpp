/*
 * Keeps the tray icon, its text and its menu in line with the connection. A state change updates
 * the icon, while the menu is built on request. Its server and group items hold a key or a name,
 * which is looked up again on the click, and a choice also connects if the connection is off.
 * After freeze(), a new menu offers no toggle and choices are ignored, but opening the window and
 * quitting still work.
 */
#include "app/ui/main/shell/tray_icon.h"

#include "app/ui/kit/assets.h"

namespace kivo::ui {
namespace {

QString choiceLabel(const QString& name, bool chosen)
{
    return (chosen ? "●  " : "") + name;
}

/// The first entries of a list, and the chosen one wherever it stands. A menu of thousands of items takes minutes to
/// open, and nobody could find an entry in it.
template <typename Entry, typename Key>
QList<Entry> withinReach(const QList<Entry>& all, Key key, const std::optional<QString>& chosen)
{
    constexpr qsizetype kMostEntries = 100;
    QList<Entry> shown = all.mid(0, kMostEntries);
    if (chosen) {
        // Only what lies beyond the first 100 is searched, so a chosen entry that is already
        // listed is not added twice. Of 250 entries with the 180th chosen, 101 are shown; with the
        // 40th chosen, 100.
        if (const auto found = std::ranges::find(all.begin() + shown.size(), all.end(), *chosen, key);
            found != all.end())
            shown.append(*found);
    }
    return shown;
}

}  // namespace

TrayIcon::StatusTexts TrayIcon::statusTexts() const
{
    if (frozen_)
        return *frozen_;
    switch (connection_.effectiveStatus()) {
    case VpnStatus::disconnected:
        return {i18n::tr("Отключено"), i18n::tr("Подключить")};
    case VpnStatus::connecting:
        if (connection_.reconnecting())
            return {i18n::tr("Переподключаемся…"), i18n::tr("Отменить переподключение")};
        return {i18n::tr("Подключаемся…"), i18n::tr("Отменить подключение")};
    case VpnStatus::connected:
        return {i18n::tr("Подключено"), i18n::tr("Отключить")};
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case VpnStatus::disconnecting:
        break;
    }
    return {i18n::tr("Отключаемся…"), i18n::tr("Отключить")};
}

TrayIcon::TrayIcon(NativeTray& tray, AppController& controller, Action showWindow, Action quit)
    : tray_(tray), state_(controller.state), servers_(controller.servers), connection_(controller.connection)
{
    tray.onClick = showWindow;
    // The lambda outlives the constructor's parameters, so it holds copies of both actions.
    tray.menu = [=, this] { return menu(showWindow, quit); };
    QObject::connect(&state_, &AppState::changed, this, &TrayIcon::updateTray);
    updateTray();
}

void TrayIcon::freeze()
{
    // The texts are taken while the status is still the one to keep. The icon's picture follows
    // the live status, not these texts, so updateTray() must be disconnected as well.
    frozen_ = statusTexts();
    QObject::disconnect(&state_, nullptr, this, nullptr);
}

void TrayIcon::updateTray()
{
    tray_.show(assetPath(connection_.status() == VpnStatus::connected ? "tray_on.ico" : "tray_off.ico"),
               "KivoVPN — " + statusTexts().status);
}

std::vector<TrayItem> TrayIcon::menu(const Action& showWindow, const Action& quit)
{
    // The connection goes on while the menu is open, and "connect" must not turn into "disconnect" meanwhile.
    const auto texts = statusTexts();
    // wasOff is fixed when the menu is built. If the menu opened while disconnected and a
    // connection has begun since, the click does nothing; a change from connecting to connected
    // leaves isOff() false both times, and the click goes through.
    const Action toggle = [this, wasOff = isOff()] {
        if (isOff() == wasOff)
            spawn(connection_.toggleConnection());
    };
    // While frozen or disconnecting, the item keeps its text but gets an empty action.
    const bool acts = !frozen_ && connection_.status() != VpnStatus::disconnecting;
    return {{texts.status},
            {},
            {texts.action, acts ? toggle : Action()},
            {.label = i18n::tr("Серверы"), .submenu = serversMenu()},
            {i18n::tr("Открыть KivoVPN"), showWindow},
            {},
            {i18n::tr("Выход"), quit}};
}

std::vector<TrayItem> TrayIcon::serversMenu()
{
    const ServerChoice& choice = servers_.choice;
    const auto activeGroup = choice.activeAutoGroup();
    const auto active = activeGroup ? std::optional(activeGroup->name) : std::nullopt;
    const auto selectedServer = choice.selectedServer();
    // With nothing selected this is an empty optional, which equals no key, so no server gets the
    // mark.
    const auto selected = selectedServer ? std::optional(selectedServer->serverKey()) : std::nullopt;

    std::vector<TrayItem> items;
    for (const AutoGroup& group : withinReach(choice.autoGroups(), &AutoGroup::name, active)) {
        items.push_back({choiceLabel(choice.autoGroupLabel(group), group.name == active),
                         [this, name = group.name] { selectAutoFromTray(name); }});
    }
    const ServerList servers = withinReach(servers_.order.shownServers(), &ServerEntry::serverKey, selected);
    // The blank item divides the groups from the servers, and is left out when no servers follow.
    if (!servers.isEmpty())
        items.emplace_back();
    for (const auto& server : servers) {
        items.push_back({choiceLabel(server.nameWithoutFlag(), server.serverKey() == selected),
                         [this, key = server.serverKey()] { selectServerFromTray(key); }});
    }
    return items;
}

void TrayIcon::selectServerFromTray(const QString& serverKey)
{
    // A menu opened before freeze() can still be clicked after it, so the check is made here, at
    // the click.
    if (frozen_)
        return;
    // The server may have left the catalog since the menu was built; the click then changes
    // nothing.
    if (const auto server = servers_.catalog.find(serverKey)) {
        servers_.choice.selectServer(server);
        connectIfIdle();
    }
}

void TrayIcon::selectAutoFromTray(const QString& name)
{
    if (frozen_)
        return;
    // The list is kept in a local because the iterator found in it is used below.
    const auto groups = servers_.choice.autoGroups();
    if (const auto group = std::ranges::find(groups, name, &AutoGroup::name); group != groups.end()) {
        servers_.choice.chooseAutoGroup(*group);
        connectIfIdle();
    }
}

// Connects only from the disconnected state, so choosing an entry while a connection is up or
// coming up does not start another from here.
void TrayIcon::connectIfIdle()
{
    if (isOff())
        spawn(connection_.connect());
}

}  // namespace kivo::ui
