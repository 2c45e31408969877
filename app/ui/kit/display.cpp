/*
 * Holds the application's motion and window-visibility state in one shared object and signals
 * changes to it.
 */
#include "app/ui/kit/display.h"

#include <QWidget>

#include <utility>

namespace kivo::ui {

void Display::setReducedMotion(bool reduced)
{
    if (std::exchange(reducedMotion_, reduced) != reduced)
        emit reducedMotionChanged();
}

void Display::setWindowVisible(bool visible)
{
    // Signals just the step from hidden to shown; hiding is stored silently.
    if (!std::exchange(windowVisible_, visible) && visible)
        emit windowShown();
}

Display& display()
{
    static Display instance;
    return instance;
}

bool isOnScreen(const QWidget* widget)
{
    return display().windowVisible() && widget->isVisible();
}

}  // namespace kivo::ui
