#pragma once

#include "app/controller/app_controller.h"
#include "app/platform/native_tray.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

/// What the icon in the notification area shows and offers, for as long as this object lives. The menu is made anew
/// each time it opens, so it is never out of date.
class TrayIcon : public QObject {
public:
    TrayIcon(NativeTray& tray, AppController& controller, Action showWindow, Action quit);
    ~TrayIcon() override { tray_.remove(); }

    /// From now on the icon and its menu keep the status that they show, and the menu changes nothing but the window.
    /// For the way out, during which the connection goes down.
    void freeze();

private:
    struct StatusTexts {
        QString status;
        QString action;
    };

    StatusTexts statusTexts() const;
    void updateTray();
    std::vector<TrayItem> menu(const Action& showWindow, const Action& quit);
    std::vector<TrayItem> serversMenu();
    void selectServerFromTray(const QString& serverKey);
    void selectAutoFromTray(const QString& name);
    void connectIfIdle();
    bool isOff() const { return connection_.effectiveStatus() == VpnStatus::disconnected; }

    NativeTray& tray_;
    AppState& state_;
    Servers& servers_;
    Connection& connection_;
    std::optional<StatusTexts> frozen_;
};

}  // namespace kivo::ui
