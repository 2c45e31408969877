/*
 * Slides pages along a horizontal strip, with position_ counted in pages. A swipe moves nothing by
 * itself: it is passed to onSwiped, and the strip moves when slideTo() is called.
 */
#include "app/ui/main/shell/pager.h"

#include <QMouseEvent>

namespace kivo::ui {
namespace {

constexpr double kSwipeDistance = 120;

}  // namespace

Pager::Pager(std::vector<MakePage> pages) : makers_(std::move(pages)), pages_(makers_.size(), nullptr)
{
    position_.onFrame = [this] { placePages(); };
    placePages();
}

void Pager::slideTo(int index)
{
    position_.animateTo(index);
}

void Pager::placePages()
{
    // At position 0.25, page 0 has the offset -0.25 and page 1 has 0.75, so both show; page 2, at
    // 1.75, is not even made yet.
    for (size_t index = 0; index < pages_.size(); ++index) {
        const double offset = double(index) - position_.value();
        const bool inView = std::abs(offset) < 1;
        if (inView && !pages_[index]) {
            pages_[index] = makers_[index]();
            pages_[index]->setParent(this);
        }
        if (QWidget* page = pages_[index]) {
            page->setGeometry(rect().translated(qRound(offset * width()), 0));
            page->setVisible(inView);
        }
    }
}

// Moving left, a negative distance, leads to the next page. Swipes during a slide or past either
// end are dropped.
void Pager::swipe(double distance)
{
    const int target = current() + (distance < 0 ? 1 : -1);
    if (std::abs(distance) >= kSwipeDistance && !position_.running() && target >= 0 && target < std::ssize(pages_))
        onSwiped(target);
}

void Pager::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (std::abs(delta.x()) <= std::abs(delta.y()))
        return event->ignore();

    // A touchpad sends one gesture as a long run of small steps, and it must turn one page.
    if (std::exchange(sinceWheel_, {}).elapsed() > 200ms)
        wheelDistance_ = 0;
    // Once the sum reaches the threshold it stays there, and further steps are ignored until a
    // pause resets it. With steps of 50, the third one, at 150, turns the page.
    if (std::abs(wheelDistance_) < kSwipeDistance)
        swipe(wheelDistance_ += delta.x() / 2.0);
}

void Pager::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->deviceType() == QInputDevice::DeviceType::TouchScreen);
    touchStart_ = event->position();
}

void Pager::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF moved = event->position() - touchStart_;
    if (event->deviceType() == QInputDevice::DeviceType::TouchScreen && std::abs(moved.x()) > std::abs(moved.y()))
        swipe(moved.x());
}

}  // namespace kivo::ui
