#include "app/platform/win32/win32_tray.h"

#include "app/base/clock.h"

#include <QDir>
#include <QScopeGuard>

#include <shellapi.h>

namespace kivo {
namespace {

constexpr wchar_t kWindowClass[] = L"KivoVPNTray";
constexpr UINT kIconMessage = WM_APP + 1;

using Actions = std::vector<std::function<void()>>;

UINT taskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

NOTIFYICONDATAW iconOf(HWND window)
{
    return {.cbSize = sizeof(NOTIFYICONDATAW), .hWnd = window, .uID = 1};
}

/// An item's command is its place in `actions`, counted from 1.
HMENU buildMenu(const std::vector<TrayItem>& items, Actions& actions)
{
    HMENU menu = CreatePopupMenu();
    for (const auto& [label, action, submenu] : items) {
        // In a menu "&" marks a shortcut letter, and a tab starts the shortcut's column.
        const std::wstring text = QString(label).replace(u'&', "&&").replace(u'\t', u' ').toStdWString();
        if (label.isNull()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else if (!submenu.empty()) {
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(buildMenu(submenu, actions)), text.c_str());
        } else {
            actions.push_back(action);
            AppendMenuW(menu, action ? MF_ENABLED : MF_GRAYED, actions.size(), text.c_str());
        }
    }
    return menu;
}

}  // namespace

Win32Tray::Win32Tray()
{
    const WNDCLASSW windowClass{
        .lpfnWndProc = handleMessage, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = kWindowClass};
    RegisterClassW(&windowClass);
    // A hidden top-level window: a message-only one would not hear of a new taskbar.
    window_ = CreateWindowW(kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Explorer runs without administrator rights, and this program may run with them.
    ChangeWindowMessageFilterEx(window_, taskbarCreatedMessage(), MSGFLT_ALLOW, nullptr);
}

Win32Tray::~Win32Tray()
{
    remove();
    DestroyWindow(window_);
}

void Win32Tray::show(const QString& iconFile, const QString& tooltip)
{
    if (shown_ && iconFile == iconFile_ && tooltip == tooltip_)
        return;
    shown_ = true;
    iconFile_ = iconFile;
    tooltip_ = tooltip;
    publish();
}

void Win32Tray::remove()
{
    NOTIFYICONDATAW icon = iconOf(window_);
    if (std::exchange(shown_, false))
        Shell_NotifyIconW(NIM_DELETE, &icon);
}

void Win32Tray::publish() const
{
    NOTIFYICONDATAW icon = iconOf(window_);
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = kIconMessage;
    tooltip_.left(std::ssize(icon.szTip) - 1).toWCharArray(icon.szTip);
    icon.hIcon =
        static_cast<HICON>(LoadImageW(nullptr, QDir::toNativeSeparators(iconFile_).toStdWString().c_str(), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_LOADFROMFILE));
    if (!Shell_NotifyIconW(NIM_MODIFY, &icon))
        Shell_NotifyIconW(NIM_ADD, &icon);
    if (icon.hIcon)
        DestroyIcon(icon.hIcon);  // The shell has made its own copy.
}

void Win32Tray::openMenu() const
{
    Actions actions;
    HMENU popup = buildMenu(menu(), actions);
    const auto destroyPopup = qScopeGuard([popup] { DestroyMenu(popup); });

    POINT pointer{};
    GetCursorPos(&pointer);
    SetForegroundWindow(window_);  // Or the menu would not close at a click elsewhere.
    const auto command = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pointer.x, pointer.y, 0,
                                        window_, nullptr);
    PostMessageW(window_, WM_NULL, 0, 0);
    if (command > 0)
        Clock::current().schedule(0ms, actions[size_t(command) - 1]);
}

// The app's actions run in a turn of their own, where a failure is logged and cannot cross this callback.
LRESULT CALLBACK Win32Tray::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto* tray = reinterpret_cast<Win32Tray*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (tray && tray->shown_) {
        if (message == taskbarCreatedMessage())
            tray->publish();
        else if (message == kIconMessage && lParam == WM_LBUTTONUP)
            Clock::current().schedule(0ms, tray->onClick);
        else if (message == kIconMessage && lParam == WM_RBUTTONUP)
            tray->openMenu();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kivo
