#pragma once

#include "app/platform/native_window.h"

#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <memory>
#include <optional>

namespace kivo {

/// The runner's top-level window, with the app's view embedded in it as a child.
class RunnerWindow final : public NativeWindow {
public:
    explicit RunnerWindow(HWND window);

    QWidget& view() { return view_; }
    HWND viewHandle() const;

    /// Sees each message of the window before the runner does. A result ends its handling.
    std::optional<LRESULT> handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void show() override;
    void hide() override;
    void focus() override;
    void minimize() override;
    void maximize() override;
    void restore() override;
    bool isVisible() const override;
    bool isMinimized() const override;
    bool isMaximized() const override;

    QPoint position() const override;
    void setPosition(QPoint position) override;
    QSize size() const override;
    void setSize(QSize size) override;
    QList<QRect> workAreas() const override;

    void hideTitleBar() override;
    void startDrag() override;
    void startTopResize() override;
    bool animationsDisabled() const override;

private:
    QRect physicalGeometry() const;
    QScreen* currentScreen() const;
    void removeTitleBar(NCCALCSIZE_PARAMS& sizes) const;
    void handMouseToSystem(WPARAM command);
    void emitLater(void (NativeWindow::*signal)());

    HWND window_;
    std::unique_ptr<QWindow> parent_;  // Qt's view of `window_`, which it does not own.
    QWidget view_;
    bool titleBarHidden_ = false;
};

}  // namespace kivo
