#pragma once

#include "app/platform/native_tray.h"

#include <windows.h>

namespace kivo {

/// The shell's notification icon with the system's own menu. It comes back when Explorer restarts.
class Win32Tray final : public NativeTray {
public:
    Win32Tray();
    Win32Tray(const Win32Tray&) = delete;
    ~Win32Tray() override;

    void show(const QString& iconFile, const QString& tooltip) override;
    void remove() override;

private:
    static LRESULT CALLBACK handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void publish() const;
    void openMenu() const;

    HWND window_;
    bool shown_ = false;
    QString iconFile_;
    QString tooltip_;
};

}  // namespace kivo
