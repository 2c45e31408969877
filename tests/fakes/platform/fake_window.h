/*
 * Stands in for the runner's window, its channel and the tray icon with plain fields that a test
 * reads and sets. Channel calls are appended as text in the order in which they come, while window
 * calls change the state at once. Nothing here emits a signal, so the app learns of a change only
 * when the test emits one.
 */
#pragma once

#include "app/platform/native_tray.h"
#include "app/platform/native_window.h"
#include "app/platform/window_channel.h"

#include <QStringList>

namespace kivo {

/// Records the calls to the runner as "fit", "setMaxHeight 700.5" and so on. A test emits the signals itself.
class FakeWindowChannel final : public WindowChannel {
public:
    QStringList calls;
    // Set by the test alone; fit(), refit() and the height calls leave it as it is.
    QSize client{420, 692};

    void fit() override { calls << "fit"; }
    void autoHeight() override { calls << "autoHeight"; }
    // QString::number() keeps six significant digits and no trailing zeros, so 700.0 is recorded
    // as "setMaxHeight 700".
    void setMaxHeight(double height) override { calls << "setMaxHeight " + QString::number(height); }
    QSize clientSize() override { return client; }
    void refit() override { calls << "refit"; }
};

/// A window that is only its state, as the runner creates it. A test emits the signals itself.
class FakeNativeWindow final : public NativeWindow {
public:
    QRect geometry{10, 10, 436, 700};
    QList<QRect> displays{{0, 0, 1920, 1040}};
    bool visible = false;
    bool hasFocus = false;
    bool minimized = false;
    bool maximized = false;
    bool titleBarHidden = false;
    bool animationsOff = false;
    int drags = 0;
    int topResizes = 0;

    // Brings a minimized window back, but gives it no focus and leaves `maximized` alone.
    void show() override
    {
        visible = true;
        minimized = false;
    }
    void hide() override { visible = hasFocus = false; }
    void focus() override { hasFocus = true; }
    // A minimized window still counts as visible and keeps its focus flag.
    void minimize() override { minimized = true; }
    void maximize() override { maximized = true; }
    // Clears both flags, so a window minimized while maximized comes back at normal size.
    void restore() override { minimized = maximized = false; }
    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    bool isMaximized() const override { return maximized; }

    QPoint position() const override { return geometry.topLeft(); }
    // Moves the whole rectangle; the size stays.
    void setPosition(QPoint position) override { geometry.moveTopLeft(position); }
    QSize size() const override { return geometry.size(); }
    void setSize(QSize size) override { geometry.setSize(size); }
    QList<QRect> workAreas() const override { return displays; }

    void hideTitleBar() override { titleBarHidden = true; }
    void startDrag() override { ++drags; }
    void startTopResize() override { ++topResizes; }
    bool animationsDisabled() const override { return animationsOff; }
};

class FakeTray final : public NativeTray {
public:
    QString tooltip;  ///< Empty while there is no icon.

    // Showing an empty text looks the same as having no icon.
    void show(const QString&, const QString& text) override { tooltip = text; }
    void remove() override { tooltip.clear(); }
};

}  // namespace kivo
