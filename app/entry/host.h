#pragma once

#include "common/arguments.h"

#include <QString>

class QWidget;

namespace kivo {

class NativeWindow;
class WindowChannel;

/// What the runner gives the app. All of it outlives the app.
struct Host {
    QString moduleFolder;  ///< The program's "data" folder.
    Arguments arguments;   ///< Read options with HasOption.
    QWidget& view;         ///< Empty, and always as large as the window's client area.
    WindowChannel& channel;
    NativeWindow& window;  ///< Hidden until the app shows it.
};

/// Builds the app, runs the event loop until it quits and returns the process's exit code.
int runApp(const Host& host);

}  // namespace kivo
