/*
 * Restores the window's size and position from the settings, and writes them back a short while
 * after a move or resize. Save requests are dropped until placeWindowOnce has set placed_, so
 * nothing that happens during the restore is stored. A stored height of 0 links the two
 * directions: saveSize writes it for a window as high as its content, and placeWindowOnce answers
 * it with autoHeight.
 */
#include "app/ui/main/shell/window_placement.h"

namespace kivo::ui {
namespace {

constexpr QSize kUsualSize(436, 700);
constexpr int kNarrowestWideWindow = 638;
constexpr int kSmallestSaved = 300;
constexpr Duration kSaveDelay = 500ms;

/// A number from the settings file, kept within what a window can have.
int pixels(double value)
{
    return qRound(std::clamp(value, -32000.0, 32000.0));
}

}  // namespace

// With a width of 436 on an area that starts at 0, x = -350 passes because 86 pixels stay inside,
// and x = -360 fails with 76.
bool windowFitsWorkArea(QPoint position, int width, QRect workArea)
{
    const QPoint inside = position - workArea.topLeft();
    return inside.x() + width > 80 && inside.x() + 80 < workArea.width() && inside.y() >= -8 &&
           inside.y() + 40 < workArea.height();
}

void WindowPlacement::placeWindowOnce()
{
    const auto saved = settings_.windowSize;
    if (!saved || saved->height() <= 0)
        channel_.autoHeight();
    if (saved) {
        window_.setSize({saved->width() >= kNarrowestWideWindow ? pixels(saved->width()) : kUsualSize.width(),
                         saved->height() > 0 ? pixels(saved->height()) : kUsualSize.height()});
    }
    // The size goes first, because the position check reads the window's current width.
    restorePosition();
    placed_ = true;
}

void WindowPlacement::restorePosition()
{
    if (!settings_.windowPosition)
        return;
    const QPoint position(pixels(settings_.windowPosition->x()), pixels(settings_.windowPosition->y()));
    const auto fits = [&](QRect area) { return windowFitsWorkArea(position, window_.size().width(), area); };
    if (std::ranges::any_of(window_.workAreas(), fits))
        window_.setPosition(position);
}

bool WindowPlacement::hasOwnGeometry() const
{
    return window_.isVisible() && !window_.isMaximized() && !window_.isMinimized();
}

void WindowPlacement::savePositionSoon()
{
    if (!placed_)
        return;
    positionSave_.startOnce(kSaveDelay, [this] {
        if (hasOwnGeometry())
            settings_.set(&Settings::windowPosition, window_.position());
    });
}

void WindowPlacement::saveSizeSoon()
{
    if (placed_)
        sizeSave_.startOnce(kSaveDelay, [this] { saveSize(); });
}

void WindowPlacement::saveSize()
{
    const QSize size = window_.size();
    if (!hasOwnGeometry() || std::min(size.width(), size.height()) < kSmallestSaved)
        return;
    // Two pixels of slack: with a reported height of 900, a window of 898 is stored as 0 and one
    // of 897 as 897.
    const bool followsContent = lastMaxHeight_ > 0 && size.height() >= lastMaxHeight_ - 2;
    settings_.set(&Settings::windowSize, QSizeF(size.width(), followsContent ? 0 : size.height()));
}

bool WindowPlacement::reportContentHeight(int height)
{
    if (std::exchange(lastMaxHeight_, height) == height)
        return false;
    channel_.setMaxHeight(height);
    return true;
}

}  // namespace kivo::ui
