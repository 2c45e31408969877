#pragma once

#include "app/ui/main/shell/app_root.h"
#include "tests/fakes/controller/test_app.h"
#include "tests/fakes/platform/fake_window.h"
#include "tests/fakes/ui/kit/ui_driver.h"

namespace kivo {

/// The whole app with its real window, as the entry point builds it. It is blank until one of the `start` functions.
struct TestWindow : TestApp {
    explicit TestWindow(bool autostart = false)
    {
        shell.start(tray, autostart);
        ui.settle();
    }

    FakeNativeWindow native;
    FakeWindowChannel channel;
    FakeTray tray;
    UiDriver ui;
    QWidget view;
    ui::ShellController shell{app, native, channel, view};
    ui::AppRoot root{app, shell};
};

}  // namespace kivo
