/*
 * Drives a top-level window that belongs to the runner, and keeps Qt's child view in step with it.
 * Calls go down to Win32 in physical pixels, while callers see Qt's logical ones, so positions and
 * sizes are converted on the way by the scale of a display. Messages come up through
 * handleMessage, which turns most of those it knows into signals emitted later and lets the runner
 * go on with them.
 */
#include "app/entry/win32/runner_window.h"

#include <QGuiApplication>
#include <QScreen>

namespace kivo {
namespace {

constexpr UINT kOnlyGeometry = SWP_NOZORDER | SWP_NOACTIVATE;

// In Qt's logical coordinates a display keeps its physical origin, and only distances from there are scaled.
QPoint scaledAround(QPoint origin, QPoint point, double factor)
{
    // With the origin at 1920, a point at 2220 and a factor of 1/1.5, the result is 1920 + 300 /
    // 1.5 = 2120.
    return origin + (point - origin) * factor;
}

}  // namespace

RunnerWindow::RunnerWindow(HWND window)
    : window_(window),
      parent_(QWindow::fromWinId(reinterpret_cast<WId>(window))),
      view_(nullptr, Qt::FramelessWindowHint)
{
    view_.setMinimumSize(1, 1);  // Only the runner sizes the view, whatever its layout would like.
    // Creates the native window, without which windowHandle() would be null on the next line.
    view_.winId();
    view_.windowHandle()->setParent(parent_.get());
    RECT client{};
    GetClientRect(window, &client);
    // The client area is in physical pixels: 1500 of them at a scale of 1.5 make a view 1000 wide.
    view_.setGeometry(QRect(QPoint(), QSize(client.right, client.bottom) / view_.devicePixelRatioF()));
    view_.show();
}

HWND RunnerWindow::viewHandle() const
{
    return reinterpret_cast<HWND>(view_.winId());
}

std::optional<LRESULT> RunnerWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCALCSIZE:
        // Only with a true wParam does lParam point to NCCALCSIZE_PARAMS; otherwise it is a single
        // RECT, which is left to the runner.
        if (!titleBarHidden_ || !wParam)
            break;
        removeTitleBar(*reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        return 0;
    case WM_DPICHANGED:
    case WM_WINDOWPOSCHANGED:
        // Qt takes a child's scale from its parent's display, and does not follow a window that is not its own.
        parent_->setScreen(currentScreen());
        break;
    case WM_CLOSE:
        emitLater(&NativeWindow::closeRequested);
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            emitLater(&NativeWindow::focused);
        break;
    case WM_SIZE:
        emitLater(&NativeWindow::resized);
        break;
    case WM_MOVE:
        emitLater(&NativeWindow::moved);
        break;
    case WM_SETTINGCHANGE:
        emitLater(&NativeWindow::systemSettingsChanged);
        break;
    default:
        break;
    }
    return std::nullopt;
}

void RunnerWindow::show()
{
    // SW_SHOW would leave a minimised window minimised.
    ShowWindow(window_, isMinimized() ? SW_RESTORE : SW_SHOW);
}

void RunnerWindow::hide()
{
    ShowWindow(window_, SW_HIDE);
}

void RunnerWindow::focus()
{
    SetForegroundWindow(window_);
    SetFocus(viewHandle());
}

void RunnerWindow::minimize()
{
    ShowWindow(window_, SW_MINIMIZE);
}

void RunnerWindow::maximize()
{
    ShowWindow(window_, SW_MAXIMIZE);
}

void RunnerWindow::restore()
{
    ShowWindow(window_, SW_RESTORE);
}

bool RunnerWindow::isVisible() const
{
    return IsWindowVisible(window_);
}

bool RunnerWindow::isMinimized() const
{
    return IsIconic(window_);
}

bool RunnerWindow::isMaximized() const
{
    return IsZoomed(window_);
}

QPoint RunnerWindow::position() const
{
    const QScreen* screen = currentScreen();
    return scaledAround(screen->geometry().topLeft(), physicalGeometry().topLeft(), 1 / screen->devicePixelRatio());
}

void RunnerWindow::setPosition(QPoint position)
{
    // The scale must be that of the display the window goes to, not of the one it leaves, so the
    // centre of the target rectangle picks the display.
    const QScreen* screen = QGuiApplication::screenAt(QRect(position, size()).center());
    if (!screen)
        screen = currentScreen();
    const QPoint physical = scaledAround(screen->geometry().topLeft(), position, screen->devicePixelRatio());
    SetWindowPos(window_, nullptr, physical.x(), physical.y(), 0, 0, kOnlyGeometry | SWP_NOSIZE);
}

QSize RunnerWindow::size() const
{
    return physicalGeometry().size() / currentScreen()->devicePixelRatio();
}

void RunnerWindow::setSize(QSize size)
{
    const QSize physical = size * currentScreen()->devicePixelRatio();
    SetWindowPos(window_, nullptr, 0, 0, physical.width(), physical.height(), kOnlyGeometry | SWP_NOMOVE);
}

QList<QRect> RunnerWindow::workAreas() const
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

void RunnerWindow::hideTitleBar()
{
    titleBarHidden_ = true;
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again without a move or resize. The flag
    // must be set by then, or the title bar would stay.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, kOnlyGeometry | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
}

void RunnerWindow::startDrag()
{
    // HTCAPTION in the low bits of the command starts the move as a press on the title bar would.
    handMouseToSystem(SC_MOVE | HTCAPTION);
}

void RunnerWindow::startTopResize()
{
    handMouseToSystem(SC_SIZE | WMSZ_TOP);
}

bool RunnerWindow::animationsDisabled() const
{
    BOOL enabled = TRUE;
    // A failed query counts as animations being on.
    return SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0) && !enabled;
}

QRect RunnerWindow::physicalGeometry() const
{
    RECT rect{};
    GetWindowRect(window_, &rect);
    return {QPoint(rect.left, rect.top), QSize(rect.right - rect.left, rect.bottom - rect.top)};
}

QScreen* RunnerWindow::currentScreen() const
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    // The corner is the one point that needs no scaling to be looked up in Qt's coordinates.
    QScreen* screen = QGuiApplication::screenAt(QPoint(monitor.rcMonitor.left, monitor.rcMonitor.top));
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The window keeps its style, and with it the system's shadow, snapping and animations.
void RunnerWindow::removeTitleBar(NCCALCSIZE_PARAMS& sizes) const
{
    RECT& client = sizes.rgrc[0];
    // Copied first, because the default handling overwrites the rectangle in place.
    const RECT outer = client;
    // This insets the client area by the frame, and then only the top is taken back. For a
    // maximised window from -8 to 1048 whose client bottom becomes 1040, the top is -8 + 8 = 0.
    DefWindowProcW(window_, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&sizes));
    // The frame of a maximised window lies beyond the display's edges, the top one too.
    client.top = outer.top + (isMaximized() ? outer.bottom - client.bottom : 0);
}

void RunnerWindow::handMouseToSystem(WPARAM command)
{
    // The system's loop will swallow the real release, and Qt would go on thinking that the button is down.
    ReleaseCapture();
    // The point lies outside the view's client area, so the release is not over a control. It is
    // posted before the command, so that Qt gets it before the system's loop starts.
    PostMessageW(viewHandle(), WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
    const DWORD pointer = GetMessagePos();
    PostMessageW(window_, WM_SYSCOMMAND, command, static_cast<LPARAM>(pointer));
}

void RunnerWindow::emitLater(void (NativeWindow::*signal)())
{
    // Queued, because Windows can send a message in the middle of a call such as SetWindowPos, and
    // a slot run there could re-enter it. With `this` as the context, a pending signal is dropped
    // if the object is destroyed.
    QMetaObject::invokeMethod(this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

}  // namespace kivo
