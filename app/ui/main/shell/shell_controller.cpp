/*
 * Ties the native window, its channel and the tray to the app's state. After start(), the window
 * is placed once, as soon as the settings have loaded, and then shown unless this was an
 * autostart. Resizes, focus and new content heights lead to a delayed check that the drawn view
 * still matches the client area. Requests to end the app from the tray, the updater, the state and
 * Qt meet in quit(), which emits `ended` last.
 */
#include "app/ui/main/shell/shell_controller.h"

#include "app/base/log.h"
#include "app/controller/startup.h"
#include "app/ui/kit/display.h"

#include <QApplication>

namespace kivo::ui {

ShellController::ShellController(AppController& controller, NativeWindow& window, WindowChannel& channel,
                                 const QWidget& view)
    : controller_(controller),
      window_(window),
      channel_(channel),
      view_(view),
      placement_(controller.settings, window, channel)
{}

void ShellController::start(NativeTray& tray, bool autostart)
{
    autostart_ = autostart;
    controller_.state.setWindowShown(!autostart);
    window_.hideTitleBar();
    listenToWindow();
    updateDisplay();
    tray_ = std::make_unique<TrayIcon>(tray, controller_, [this] { showWindow(); }, [this] { spawn(quit()); });

    // The settings may load after this point, so a state change tries the placement again; the
    // direct call at the end covers settings that are already there.
    QObject::connect(&controller_.state, &AppState::changed, this, &ShellController::placeWindowOnce);
    QObject::connect(&controller_.state, &AppState::batterySaverChanged, this, &ShellController::updateDisplay);
    QObject::connect(&controller_.account, &Account::signedIn, this, &ShellController::showWindow);
    QObject::connect(&controller_.updater, &Updater::quitRequested, this, [this] { spawn(quit()); });
    QObject::connect(&controller_.state, &AppState::quitRequested, this, [this] { spawn(quit()); });
    qApp->installEventFilter(this);
    placeWindowOnce();
}

void ShellController::listenToWindow()
{
    QObject::connect(&channel_, &WindowChannel::link, this, [this](const QString& link) {
        showWindow();
        emit linkReceived(link);
    });
    QObject::connect(&channel_, &WindowChannel::note, this, [](const QString& text) { logLine("window: " + text); });

    // Closing the window only hides it, and the app goes on in the tray.
    QObject::connect(&window_, &NativeWindow::closeRequested, this, &ShellController::hideToTray);
    QObject::connect(&window_, &NativeWindow::systemSettingsChanged, this, &ShellController::updateDisplay);
    QObject::connect(&window_, &NativeWindow::moved, this, [this] { placement_.savePositionSoon(); });
    QObject::connect(&window_, &NativeWindow::focused, this, [this] {
        controller_.accountWatch.periodicRefreshTick();
        checkPictureSoon();
    });
    QObject::connect(&window_, &NativeWindow::resized, this, [this] {
        updateDisplay();
        placement_.saveSizeSoon();
        placement_.savePositionSoon();
        checkPictureSoon();
        emit resized();
    });
}

void ShellController::placeWindowOnce()
{
    if (placement_.placed() || !controller_.state.settingsLoaded())
        return;
    placement_.placeWindowOnce();
    channel_.fit();
    spawn(settleAfterPlacement());
    if (!autostart_)
        showWindow();
}

/// Windows goes on adjusting a new window for a while, to its display's scale for one.
Task<> ShellController::settleAfterPlacement()
{
    // The pauses add up: the window is fitted after about 400 ms, and its picture is checked at
    // about 900 ms and again at about 2.5 s.
    co_await whileAlive(this, delay(400ms));
    channel_.fit();
    for (const Duration pause : {500ms, 1600ms}) {
        co_await whileAlive(this, delay(pause));
        checkWindowPicture();
    }
}

void ShellController::showWindow()
{
    controller_.state.setWindowShown(true);
    window_.show();
    window_.focus();
    channel_.fit();
    updateDisplay();
}

void ShellController::hideToTray()
{
    window_.hide();
    controller_.state.setWindowShown(false);
    updateDisplay();
}

void ShellController::toggleMaximize()
{
    if (maximized())
        window_.restore();
    else
        window_.maximize();
}

// Either the battery saver or the system's own setting is enough to reduce motion. A minimized
// window counts as not visible, just like a hidden one.
void ShellController::updateDisplay()
{
    display().setWindowVisible(window_.isVisible() && !window_.isMinimized());
    display().setReducedMotion(controller_.state.batterySaver() || window_.animationsDisabled());
}

void ShellController::reportContentHeight(int height)
{
    if (placement_.reportContentHeight(height))
        checkPictureSoon();
}

void ShellController::checkPictureSoon()
{
    // The view needs a moment to take on a new size; compared at once, the two could differ in the
    // middle of an ordinary resize.
    pictureCheck_.startOnce(350ms, [this] { checkWindowPicture(); });
}

void ShellController::checkWindowPicture()
{
    const QSize client = channel_.clientSize();
    const QSize picture = view_.size() * view_.devicePixelRatioF();
    const QSize off = picture - client;
    // A client area less than 2 pixels wide or high has no picture worth checking. One pixel of
    // difference is let through because scaling rounds: at a ratio of 1.5, a view 667 wide gives
    // 1001, which passes against a client width of 1000.
    if (std::min(client.width(), client.height()) < 2 || std::max(qAbs(off.width()), qAbs(off.height())) <= 1)
        return;
    logLine(QString("window: the picture is %1x%2, the window is %3x%4: redrawing")
                .arg(picture.width())
                .arg(picture.height())
                .arg(client.width())
                .arg(client.height()));
    channel_.refit();
}

// Returning true keeps Qt's own Quit event from reaching the application object, and quit() takes
// over from there.
bool ShellController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Quit || watched != qApp)
        return false;
    event->ignore();  // Not before the tunnel is down.
    spawn(quit());
    return true;
}

Task<> ShellController::quit()
{
    // The flag is set before the first wait, so a second request that arrives while shutDown() is
    // running ends here.
    if (std::exchange(quitting_, true))
        co_return;
    // Empty if quit() comes before start().
    if (tray_)
        tray_->freeze();  // It would say "disconnecting" while the app goes.
    co_await shutDown(controller_);
    // Destroying the tray object removes the icon, so it stays visible until the shutdown is over.
    tray_.reset();
    emit ended();
}

}  // namespace kivo::ui
