#pragma once

#include "app/ui/main/shell/tray_icon.h"
#include "app/ui/main/shell/window_placement.h"

namespace kivo::ui {

/// The app's side of the desktop: the main window, which closes to the tray, the tray icon, and the way out.
class ShellController : public QObject {
    Q_OBJECT

public:
    /// `view` is the widget that covers the window's client area.
    ShellController(AppController& controller, NativeWindow& window, WindowChannel& channel, const QWidget& view);

    /// With `autostart` the window stays hidden until the tray, a link or a notification shows it.
    void start(NativeTray& tray, bool autostart);

    void showWindow();
    void hideToTray();
    void minimizeWindow() { window_.minimize(); }
    void toggleMaximize();
    void startWindowDrag() { window_.startDrag(); }
    void startTopResize() { window_.startTopResize(); }
    bool maximized() const { return window_.isMaximized(); }

    /// The height of all that the window could show, its title bar included.
    void reportContentHeight(int height);

    /// Disconnects and saves, then emits `ended`. A second call does nothing.
    Task<> quit();

signals:
    void resized();
    /// A "kivo:" link from the command line, or from another instance.
    void linkReceived(const QString& link);
    /// Nothing is left to clean up: the process may end.
    void ended();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void listenToWindow();
    void placeWindowOnce();
    void updateDisplay();
    void checkPictureSoon();
    void checkWindowPicture();
    Task<> settleAfterPlacement();

    AppController& controller_;
    NativeWindow& window_;
    WindowChannel& channel_;
    const QWidget& view_;
    WindowPlacement placement_;
    std::unique_ptr<TrayIcon> tray_;
    bool autostart_ = false;
    bool quitting_ = false;
    Timer pictureCheck_;
};

}  // namespace kivo::ui
