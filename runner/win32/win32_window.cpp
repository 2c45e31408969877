#include "runner/win32/win32_window.h"

#include "runner/win32/resources/resource.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace kivo::runner {
namespace {

constexpr UINT_PTR kPictureCheckTimerId = 16807;
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr UINT kOnlyGeometry = SWP_NOZORDER | SWP_NOACTIVATE;

int liveWindowObjects = 0;

Size SizeOf(const RECT& rect)
{
    return {static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)};
}

Span SpanOf(const RECT& rect)
{
    return {static_cast<int>(rect.top), SizeOf(rect).height};
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT ClientRect(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

int FrameWidth(HWND window)
{
    return SizeOf(WindowRect(window)).width - SizeOf(ClientRect(window)).width;
}

int FrameHeight(HWND window)
{
    return SizeOf(WindowRect(window)).height - SizeOf(ClientRect(window)).height;
}

std::optional<Span> WorkArea(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return std::nullopt;
    return SpanOf(monitor.rcWork);
}

double ScaleOfDpi(UINT dpi)
{
    return dpi == 0 ? 1.0 : static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI;
}

double ScaleAt(POINT point)
{
    UINT dpi = 0;
    GetDpiForMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpi, &dpi);
    return ScaleOfDpi(dpi);
}

void ApplyDarkTitleBar(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, LR"(Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}

// Does nothing when the class is registered already.
void RegisterWindowClass(WNDPROC procedure)
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
}

}  // namespace

Win32Window::Win32Window()
{
    ++liveWindowObjects;
}

Win32Window::~Win32Window()
{
    Destroy();
    if (--liveWindowObjects == 0)
        UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

bool Win32Window::Create(const std::wstring& title, POINT origin, Size size)
{
    Destroy();
    RegisterWindowClass(WndProc);
    const double scale = ScaleAt(origin);
    if (!CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, Scaled(origin.x, scale),
                         Scaled(origin.y, scale), Scaled(size.width, scale), Scaled(size.height, scale), nullptr,
                         nullptr, GetModuleHandleW(nullptr), this))
        return false;
    ApplyDarkTitleBar(window_);
    return OnCreate();
}

void Win32Window::Destroy()
{
    child_ = nullptr;
    OnDestroy();
    if (window_)
        DestroyWindow(std::exchange(window_, nullptr));
}

Size Win32Window::ClientSize() const
{
    return SizeOf(ClientRect(window_));
}

void Win32Window::SetChildContent(HWND child)
{
    child_ = child;
    SetParent(child, window_);
    const Size size = ClientSize();
    MoveWindow(child, 0, 0, size.width, size.height, TRUE);
    pictureCheck_.SetInitialSize(size);
    SetFocus(child);
}

template <typename Resize>
Milliseconds Win32Window::Timed(Resize resize)
{
    ++nestedResizeDepth_;
    const auto start = NowMilliseconds();
    resize();
    const auto elapsed = NowMilliseconds() - start;
    --nestedResizeDepth_;
    return elapsed;
}

void Win32Window::FitChildToClient()
{
    if (!child_ || !window_)
        return;
    const RECT client = ClientRect(window_);
    RECT child = WindowRect(child_);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&child), 2);
    if (EqualRect(&client, &child))
        return;

    const Size size = SizeOf(client);
    const bool nested = nestedResizeDepth_ > 0;
    const auto elapsed = Timed([&] { MoveWindow(child_, 0, 0, size.width, size.height, TRUE); });
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    if (size != SizeOf(child))
        pictureCheck_.ReportResize(size, elapsed, nested);
}

void Win32Window::StartPictureCheck()
{
    if (child_ && window_)
        pictureCheck_.StartPictureCheck();
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientDpiScaling(window);
        self->window_ = window;
    } else if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->MessageHandler(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        window_ = nullptr;
        Destroy();
        if (quitOnClose_)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED)
            MeasureFrame();
        FitChildToClient();
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        FitChildToClient();
        return result;
    }
    case WM_ACTIVATE:
        // Focusing the child activates the window, so it must not answer the loss of activation.
        if (child_ && LOWORD(wParam) != WA_INACTIVE)
            SetFocus(child_);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            pictureCheck_.OnWindowShown();
        break;
    case WM_TIMER:
        if (wParam != kPictureCheckTimerId)
            break;
        KillTimer(window, kPictureCheckTimerId);
        if (child_)
            pictureCheck_.OnPictureCheckTimer();
        return 0;
    case WM_GETMINMAXINFO:
        LimitTrackSize(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_SIZING:
        SnapWhileDragging(wParam, *reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case WM_ENTERSIZEMOVE:
        inSizeMove_ = true;
        heightBeforeSizeMove_ = ClientSize().height;
        break;
    case WM_EXITSIZEMOVE:
        EndSizeMove();
        break;
    case WM_DPICHANGED: {
        const auto& suggested = *reinterpret_cast<const RECT*>(lParam);
        const Size size = SizeOf(suggested);
        SetWindowPos(window, nullptr, suggested.left, suggested.top, size.width, size.height, kOnlyGeometry);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyDarkTitleBar(window);
        return 0;
    case kMaxHeightMessage:
        SetAppMaximum(static_cast<int>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

double Win32Window::Scale() const
{
    return ScaleOfDpi(GetDpiForWindow(window_));
}

int Win32Window::LogicalClientHeight() const
{
    return static_cast<int>(ClientSize().height / Scale());
}

bool Win32Window::IsInNormalState() const
{
    return window_ && !IsZoomed(window_) && !IsMinimized();
}

void Win32Window::MeasureFrame()
{
    const Size client = ClientSize();
    if (!IsMinimized() && client.width > 0 && client.height > 0)
        frame_ = {std::max(FrameWidth(window_), 0), std::max(FrameHeight(window_), 0)};
}

Size Win32Window::CachedFrame()
{
    if (frame_.width == 0 || frame_.height == 0)
        MeasureFrame();
    return frame_;
}

void Win32Window::LimitTrackSize(MINMAXINFO& limits)
{
    const Size frame = CachedFrame();
    const Size minimum = MinimumTrackSize(frame, Scale(), WorkArea(window_).value_or(Span{}).height);
    limits.ptMinTrackSize = {minimum.width, minimum.height};
    if (const auto maximum = heightRule_.MaximumTrackHeight(frame.height, Scale()))
        limits.ptMaxTrackSize.y = *maximum;
}

void Win32Window::SnapWhileDragging(WPARAM edge, RECT& proposed) const
{
    const int frame = FrameWidth(window_);
    const int width = frame + SnapClientWidth(SizeOf(proposed).width - frame, Scale());
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
        proposed.left = proposed.right - width;
    else
        proposed.right = proposed.left + width;
}

void Win32Window::EndSizeMove()
{
    inSizeMove_ = false;
    if (!IsInNormalState())
        return;

    const Size client = ClientSize();
    if (client.height != heightBeforeSizeMove_)
        heightRule_.RememberUserHeight(LogicalClientHeight());
    if (const int snapped = SnapClientWidth(client.width, Scale()); snapped != client.width)
        SetWindowPos(window_, nullptr, 0, 0, snapped + FrameWidth(window_), SizeOf(WindowRect(window_)).height,
                     kOnlyGeometry | SWP_NOMOVE);
    ApplyAutoHeight();
}

void Win32Window::SetAppMaximum(int height)
{
    heightRule_.SetAppMaximum(height, LogicalClientHeight());
    if (!inSizeMove_)
        ApplyAutoHeight();
}

void Win32Window::ApplyAutoHeight()
{
    if (!IsInNormalState())
        return;
    const RECT rect = WindowRect(window_);
    const Span now = SpanOf(rect);
    const Span wanted = heightRule_.Place(now, FrameHeight(window_), Scale(), WorkArea(window_));
    if (wanted != now)
        SetWindowPos(window_, nullptr, rect.left, wanted.top, SizeOf(rect).width, wanted.height,
                     kOnlyGeometry | (wanted.top == now.top ? SWP_NOMOVE : 0));
}

Milliseconds Win32Window::NowMilliseconds() const
{
    LARGE_INTEGER ticks{};
    LARGE_INTEGER ticksPerSecond{};
    QueryPerformanceCounter(&ticks);
    QueryPerformanceFrequency(&ticksPerSecond);
    return Milliseconds(1000.0 * static_cast<double>(ticks.QuadPart) / static_cast<double>(ticksPerSecond.QuadPart));
}

bool Win32Window::IsMinimized() const
{
    return IsIconic(window_);
}

bool Win32Window::IsResizing() const
{
    return inSizeMove_ || nestedResizeDepth_ > 0;
}

Milliseconds Win32Window::TimeChildResize(Size size)
{
    return Timed([&] { SendMessageW(child_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.width, size.height)); });
}

void Win32Window::ArmPictureCheckTimer(Milliseconds delay)
{
    SetTimer(window_, kPictureCheckTimerId, static_cast<UINT>(delay.count()), nullptr);
}

}  // namespace kivo::runner
