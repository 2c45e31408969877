#include "app/ui/main/shell/tray_icon.h"

#include "app/ui/kit/assets.h"

namespace kivo::ui {
namespace {

struct StatusTexts {
    QString status;
    QString action;
};

StatusTexts statusTexts(const Connection& connection)
{
    switch (connection.effectiveStatus()) {
    case VpnStatus::disconnected:
        return {i18n::tr("Отключено"), i18n::tr("Подключить")};
    case VpnStatus::connecting:
        if (connection.reconnecting())
            return {i18n::tr("Переподключаемся…"), i18n::tr("Отменить переподключение")};
        return {i18n::tr("Подключаемся…"), i18n::tr("Отменить подключение")};
    case VpnStatus::connected:
        return {i18n::tr("Подключено"), i18n::tr("Отключить")};
    case VpnStatus::disconnecting:
        break;
    }
    return {i18n::tr("Отключаемся…"), i18n::tr("Отключить")};
}

QString choiceLabel(const QString& name, bool chosen)
{
    return (chosen ? "●  " : "") + name;
}

}  // namespace

TrayIcon::TrayIcon(NativeTray& tray, AppController& controller, Action showWindow, Action quit)
    : tray_(tray), servers_(controller.servers), connection_(controller.connection)
{
    tray.onClick = showWindow;
    tray.menu = [=, this] { return menu(showWindow, quit); };
    QObject::connect(&controller.state, &AppState::changed, this, &TrayIcon::updateTray);
    updateTray();
}

void TrayIcon::updateTray()
{
    tray_.show(assetPath(connection_.status() == VpnStatus::connected ? "tray_on.ico" : "tray_off.ico"),
               "KivoVPN — " + statusTexts(connection_).status);
}

std::vector<TrayItem> TrayIcon::menu(const Action& showWindow, const Action& quit)
{
    // The connection goes on while the menu is open, and "connect" must not turn into "disconnect" meanwhile.
    const auto texts = statusTexts(connection_);
    const Action toggle = [this, wasOff = isOff()] {
        if (isOff() == wasOff)
            spawn(connection_.toggleConnection());
    };
    return {{texts.status},
            {},
            {texts.action, connection_.status() == VpnStatus::disconnecting ? Action() : toggle},
            {.label = i18n::tr("Серверы"), .submenu = serversMenu()},
            {i18n::tr("Открыть KivoVPN"), showWindow},
            {},
            {i18n::tr("Выход"), quit}};
}

std::vector<TrayItem> TrayIcon::serversMenu()
{
    const ServerChoice& choice = servers_.choice;
    std::vector<TrayItem> items;
    for (const auto& group : choice.autoGroups()) {
        items.push_back({choiceLabel(choice.autoGroupLabel(group), choice.isActiveAuto(group)),
                         [this, name = group.name] { selectAutoFromTray(name); }});
    }

    const ServerList servers = servers_.order.shownServers();
    const QString selected = choice.selectedServer().value_or(ServerEntry()).serverKey();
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
    if (const auto server = servers_.catalog.find(serverKey)) {
        servers_.choice.selectServer(server);
        connectIfIdle();
    }
}

void TrayIcon::selectAutoFromTray(const QString& name)
{
    const auto groups = servers_.choice.autoGroups();
    if (const auto group = std::ranges::find(groups, name, &AutoGroup::name); group != groups.end()) {
        servers_.choice.chooseAutoGroup(*group);
        connectIfIdle();
    }
}

void TrayIcon::connectIfIdle()
{
    if (isOff())
        spawn(connection_.connect());
}

}  // namespace kivo::ui
