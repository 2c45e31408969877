#pragma once

#include "runner/picture_check.h"
#include "runner/sizing.h"

#include <windows.h>

#include <string>

namespace kivo::runner {

constexpr wchar_t kWindowClass[] = L"APP_RUNNER_WIN32_WINDOW";
constexpr UINT kMaxHeightMessage = WM_APP + 71;  // wParam: the app's maximum client height in logical pixels.

/// A top-level window that keeps one child covering its client area, obeys the sizing rules, follows the system's
/// theme and hosts the picture check.
class Win32Window : private PictureCheck::Window {
public:
    Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;
    virtual ~Win32Window();

    /// Creates the window hidden. The origin and the outer size are logical pixels.
    bool Create(const std::wstring& title, POINT origin, Size size);
    void Destroy();

    HWND Handle() const { return window_; }
    Size ClientSize() const final;

    void SetChildContent(HWND child);
    void SetQuitOnClose(bool quit) { quitOnClose_ = quit; }
    void FitChildToClient();
    void FollowMaxHeight() { heightRule_.FollowMaximum(); }
    void StartPictureCheck();

protected:
    virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}
    void Note(const std::string&) override {}

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    double Scale() const;
    int LogicalClientHeight() const;
    bool IsInNormalState() const;
    void MeasureFrame();
    Size CachedFrame();

    void LimitTrackSize(MINMAXINFO& limits);
    void SnapWhileDragging(WPARAM edge, RECT& proposed) const;
    void EndSizeMove();
    void SetAppMaximum(int height);
    void ApplyAutoHeight();

    template <typename Resize>
    Milliseconds Timed(Resize resize);

    Milliseconds NowMilliseconds() const final;
    bool IsMinimized() const final;
    bool IsResizing() const final;
    Milliseconds TimeChildResize(Size size) final;
    void ArmPictureCheckTimer(Milliseconds delay) final;

    HWND window_ = nullptr;
    HWND child_ = nullptr;
    bool quitOnClose_ = false;
    HeightRule heightRule_;
    Size frame_;  // As last measured in the normal state: a minimised window has no frame to measure.
    bool inSizeMove_ = false;
    int heightBeforeSizeMove_ = 0;
    int nestedResizeDepth_ = 0;
    PictureCheck pictureCheck_{*this};
};

}  // namespace kivo::runner
