#include "app/ui/main/shell/tray_icon.h"

#include "app/ui/kit/assets.h"

namespace kivo::ui {
namespace {

struct StatusTexts {
    QString status;
    QString action;
};

StatusTexts statusTexts(VpnStatus status, bool reconnecting)
{
    switch (status) {
    case VpnStatus::disconnected:
        return {i18n::tr("Отключено"), i18n::tr("Подключить")};
    case VpnStatus::connecting:
        if (reconnecting)
            return {i18n::tr("Переподключаемся…"), i18n::tr("Отменить переподключение")};
        return {i18n::tr("Подключаемся…"), i18n::tr("Отменить подключение")};
    case VpnStatus::connected:
        return {i18n::tr("Подключено"), i18n::tr("Отключить")};
    case VpnStatus::disconnecting:
        break;
    }
    return {i18n::tr("Отключаемся…"), i18n::tr("Отключить")};
}

/// In a menu "&" marks a shortcut letter and a tab starts the shortcut's column.
QString choiceLabel(QString name, bool chosen)
{
    return (chosen ? "●  " : "") + name.replace(u'&', "&&").replace(u'\t', u' ');
}

}  // namespace

TrayIcon::TrayIcon(AppController& controller, Action showWindow, Action quit) : controller_(controller)
{
    status_ = menu_.addAction(QString());
    status_->setEnabled(false);
    menu_.addSeparator();
    toggle_ = menu_.addAction(QString(), [this] { spawn(controller_.connection.toggleConnection()); });
    menu_.addMenu(&servers_);
    open_ = menu_.addAction(QString(), showWindow);
    menu_.addSeparator();
    exit_ = menu_.addAction(QString(), quit);

    QObject::connect(&icon_, &QSystemTrayIcon::activated, this, [showWindow](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    // The list can be long and changes with every ping, so it is looked at only when the menu is about to open.
    QObject::connect(&menu_, &QMenu::aboutToShow, this, &TrayIcon::rebuildServersMenu);
    QObject::connect(&controller.state, &AppState::changed, this, &TrayIcon::updateTray);

    icon_.setContextMenu(&menu_);
    updateTray();
    icon_.show();
}

void TrayIcon::updateTray()
{
    const VpnStatus status = controller_.connection.effectiveStatus();
    const auto texts = statusTexts(status, controller_.connection.reconnecting());
    status_->setText(texts.status);
    toggle_->setText(texts.action);
    toggle_->setEnabled(status != VpnStatus::disconnecting);
    servers_.setTitle(i18n::tr("Серверы"));
    open_->setText(i18n::tr("Открыть KivoVPN"));
    exit_->setText(i18n::tr("Выход"));

    if (const QString tooltip = "KivoVPN — " + texts.status; tooltip != icon_.toolTip())
        icon_.setToolTip(tooltip);
    if (const bool connected = status == VpnStatus::connected; std::exchange(shownConnected_, connected) != connected)
        icon_.setIcon(QIcon(assetPath(connected ? "tray_on.ico" : "tray_off.ico")));
}

QList<TrayIcon::Choice> TrayIcon::choices() const
{
    const ServerChoice& choice = controller_.servers.choice;
    QList<Choice> choices;
    for (const auto& group : choice.autoGroups())
        choices.append({choiceLabel(choice.autoGroupLabel(group), choice.isActiveAuto(group)), group.name, true});

    const auto selected = choice.selectedServer();
    for (const auto& group : controller_.servers.order.serverGroups()) {
        for (const auto& server : group.servers) {
            const bool chosen = selected && selected->serverKey() == server.serverKey();
            choices.append({choiceLabel(server.nameWithoutFlag(), chosen), server.serverKey()});
        }
    }
    return choices;
}

void TrayIcon::rebuildServersMenu()
{
    const auto current = choices();
    if (std::exchange(shownChoices_, current) == current)
        return;

    servers_.clear();
    bool afterAutomatic = false;
    for (const auto& choice : current) {
        if (std::exchange(afterAutomatic, choice.automatic) && !choice.automatic)
            servers_.addSeparator();
        servers_.addAction(choice.label, [this, choice] { choose(choice); });
    }
}

/// The item may name something that a refresh has removed since the menu opened.
void TrayIcon::choose(const Choice& choice)
{
    if (choice.automatic) {
        const auto groups = controller_.servers.choice.autoGroups();
        const auto group = std::ranges::find(groups, choice.id, &AutoGroup::name);
        if (group == groups.end())
            return;
        controller_.servers.choice.chooseAutoGroup(*group);
    } else {
        const auto server = controller_.servers.catalog.find(choice.id);
        if (!server)
            return;
        controller_.servers.choice.selectServer(*server);
    }
    if (controller_.connection.effectiveStatus() == VpnStatus::disconnected)
        spawn(controller_.connection.connect());
}

}  // namespace kivo::ui
