#pragma once

#include "app/core/settings.h"
#include "app/platform/native_window.h"
#include "app/platform/window_channel.h"

namespace kivo::ui {

/// Whether enough of a window's top strip would lie on that display for the user to grab it.
bool windowFitsWorkArea(QPoint position, int width, QRect workArea);

/// The window's size and position: restored once, saved when the user changes them, and as high as the content wants
/// until the user chooses less.
class WindowPlacement {
public:
    WindowPlacement(Settings& settings, NativeWindow& window, WindowChannel& channel)
        : settings_(settings), window_(window), channel_(channel)
    {}

    /// Once the settings are read. Nothing is saved before.
    void placeWindowOnce();
    bool placed() const { return placed_; }

    void savePositionSoon();
    void saveSizeSoon();

    /// The height of all that the window could show. Gives whether that is news.
    bool reportContentHeight(int height);

private:
    void restorePosition();
    bool hasOwnGeometry() const;
    void saveSize();

    Settings& settings_;
    NativeWindow& window_;
    WindowChannel& channel_;
    bool placed_ = false;
    int lastMaxHeight_ = 0;
    Timer positionSave_;
    Timer sizeSave_;
};

}  // namespace kivo::ui
