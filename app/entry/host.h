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

/// Builds the app and runs it until the process ends.
[[noreturn]] void runApp(const Host& host);

/// With exit code 0. Nothing is torn down, so a worker thread that hangs on a disk or a pipe cannot hold the exit up.
[[noreturn]] void endProcess();

}  // namespace kivo
