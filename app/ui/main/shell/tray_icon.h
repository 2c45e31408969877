#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/text.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace kivo::ui {

/// The icon in the notification area and its menu. They follow the connection, the server list and the language.
class TrayIcon : public QObject {
public:
    TrayIcon(AppController& controller, Action showWindow, Action quit);

    const QSystemTrayIcon& icon() const { return icon_; }

private:
    /// An item of the servers submenu: an automatic choice or one server.
    struct Choice {
        QString label;
        QString id;  ///< The group's name or the server's key.
        bool automatic = false;

        bool operator==(const Choice&) const = default;
    };

    void updateTray();
    QList<Choice> choices() const;
    void rebuildServersMenu();
    void choose(const Choice& choice);

    AppController& controller_;
    QMenu menu_;
    QMenu servers_;
    QAction* status_;
    QAction* toggle_;
    QAction* open_;
    QAction* exit_;
    QList<Choice> shownChoices_;
    std::optional<bool> shownConnected_;
    QSystemTrayIcon icon_;
};

}  // namespace kivo::ui
