#include "tests/sanitizer_defaults.h"

#include <QApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules("qt.core.qobject.connect=false");  // The tray asks it for an X11 signal.
    const QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
