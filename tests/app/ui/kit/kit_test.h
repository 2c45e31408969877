/*
 * Gives each kit test its own clock, window driver and tap counter; the test files alias the
 * fixture to name their suites.
 */
#pragma once

#include "app/ui/kit/kit.h"
#include "tests/fakes/base/printers.h"
#include "tests/fakes/ui/kit/ui_driver.h"

#include <gtest/gtest.h>

namespace kivo::ui {

class KitTest : public testing::Test {
protected:
    Action counting()
    {
        return [this] { ++taps; };
    }

    static QWidget* block(int width, int height) { return withHeight(withWidth(new QWidget, width), height); }

    // Declared before `ui`, so it exists before the driver and outlives it.
    FakeClock clock;
    UiDriver ui;
    int taps = 0;
};

}  // namespace kivo::ui
