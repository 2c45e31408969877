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

private:
    void updateTray();
    std::vector<TrayItem> menu(const Action& showWindow, const Action& quit);
    std::vector<TrayItem> serversMenu();
    void selectServerFromTray(const QString& serverKey);
    void selectAutoFromTray(const QString& name);
    void connectIfIdle();
    bool isOff() const { return connection_.effectiveStatus() == VpnStatus::disconnected; }

    NativeTray& tray_;
    Servers& servers_;
    Connection& connection_;
};

}  // namespace kivo::ui
