/*
 * Scrolls one content widget inside a smaller area by moving it up and down. The thumb, keys,
 * touch and touchpads go through scrollTo and its glide, while the steps of a mouse wheel add up
 * in `pendingWheel_` and are worked off frame by frame in advanceWheel. Both ways end in
 * setOffset, which clamps the offset, places the content and thumb, updates the fade and reports
 * the change. scrollTo cancels a wheel movement, so the two don't pull against each other.
 */
#include "app/ui/kit/scroll_area.h"

#include "app/ui/kit/display.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QInputDevice>
#include <QLinearGradient>
#include <QScrollEvent>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kivo::ui {
namespace {

constexpr int kBarWidth = 10;
constexpr double kLine = 100.0 / 3;  // Three lines, the usual wheel step, are 100 pixels.

bool hasTouchScreen()
{
    return std::ranges::any_of(QInputDevice::devices(), [](const QInputDevice* device) {
        return device->type() == QInputDevice::DeviceType::TouchScreen;
    });
}

/// The thumb alone is a widget, so that clicks beside it reach the content.
class Thumb : public QWidget {
public:
    explicit Thumb(ScrollArea* area) : QWidget(area), area_(area)
    {
        setObjectName("scroll bar");
        // Has Qt repaint the thumb when the mouse enters or leaves, as its look depends on
        // underMouse.
        setAttribute(Qt::WA_Hover);
    }

private:
    void paintEvent(QPaintEvent*) override
    {
        const double thickness = underMouse() ? 6 : 4;
        const double left = area_->barOnLeft() ? 2 : width() - thickness - 2;
        Painter(this).fillRounded({left, 2, thickness, height() - 4.0}, radius::kRound,
                                  alpha(color::kMuted, underMouse() ? 0.6 : 0.3));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // In global coordinates, since the thumb moves during the drag and a position within it
        // would shift along.
        grabbedAt_ = event->globalPosition().y();
        offsetAtGrab_ = area_->offset();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Content pixels for each pixel of the thumb's way. An area of 400 with content of 1000
        // has a thumb of 160 and 600 to scroll, so 600 / 240 = 2.5. The lower bound of 1 avoids a
        // division by zero.
        const double perPixel = area_->maxOffset() / std::max(1, area_->height() - height());
        area_->scrollTo(offsetAtGrab_ + (event->globalPosition().y() - grabbedAt_) * perPixel);
    }

    ScrollArea* area_;
    double grabbedAt_ = 0;
    double offsetAtGrab_ = 0;
};

}  // namespace

double wheelStep(double pending, Duration elapsed)
{
    constexpr double kTimeConstantMs = 75;
    // Takes a share of what is left that depends on the time passed, so the speed is much the same
    // at any frame rate: 16 ms take about 19 of 100 pixels. The limits make every frame advance
    // and keep a late one from jumping.
    const double step = pending * (1 - std::exp(-double(std::clamp(elapsed, 1ms, 50ms).count()) / kTimeConstantMs));
    // The rest would otherwise shrink for ever; taking it whole brings the pending distance to
    // exactly 0.
    return std::abs(pending - step) < 0.5 ? pending : step;
}

ScrollArea::ScrollArea(QWidget* content) : content_(content), bar_(new Thumb(this)), glide_(this, 0ms), wheel_(this, 1s)
{
    content->setParent(this);
    // The content became a child after the thumb and would cover it.
    bar_->raise();
    glide_.onFrame = [this] { setOffset(glide_.value()); };
    wheel_.onFrame = [this] { advanceWheel(); };
    if (hasTouchScreen())
        QScroller::grabGesture(this, QScroller::TouchGesture);
}

double ScrollArea::maxOffset() const
{
    return std::max(0, content_->height() - height());
}

void ScrollArea::scrollTo(double offset, Duration duration)
{
    // The content may have grown or shrunk since the last layout, and maxOffset below depends on
    // its height.
    layOut();
    pendingWheel_ = 0;
    wheel_.stop();
    // The wheel moves the offset without the glide, whose own value may be out of date.
    glide_.jumpTo(offset_);
    glide_.animateTo(std::clamp(offset, 0.0, maxOffset()), duration, curve::kEaseOutCubic);
}

void ScrollArea::reveal(const QWidget* widget, Duration duration)
{
    constexpr int kMargin = 8;
    const int top = widget->mapTo(content_, QPoint()).y();
    const double showingBottom = top + widget->height() + kMargin - height();
    // Scrolls down just far enough to show the bottom, but never past the top. In an area of 400
    // at offset 0, a widget at 500 with a height of 40 needs 500 + 40 + 8 - 400 = 148. Of a widget
    // taller than the area the top is shown.
    scrollTo(std::min<double>(std::max(offset_, showingBottom), top - kMargin), duration);
}

ScrollArea* ScrollArea::around(const QWidget* widget)
{
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<ScrollArea*>(ancestor))
            return area;
    }
    return nullptr;
}

int ScrollArea::heightForWidth(int width) const
{
    return heightFor(content_, width);
}

bool ScrollArea::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Show:
        // The height that the content wants may have changed, which the layout around this area
        // has to learn.
        updateGeometry();
        [[fallthrough]];
    case QEvent::Resize:
        layOut();
        break;
    // QScroller asks for the range and position before a touch gesture and needs the event
    // accepted to begin.
    case QEvent::ScrollPrepare: {
        auto* prepare = static_cast<QScrollPrepareEvent*>(event);
        prepare->setViewportSize(size());
        prepare->setContentPosRange({0, 0, 0, maxOffset()});
        prepare->setContentPos({0, offset_});
        prepare->accept();
        return true;
    }
    case QEvent::Scroll:
        scrollTo(static_cast<QScrollEvent*>(event)->contentPos().y());
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

void ScrollArea::wheelEvent(QWheelEvent* event)
{
    const bool inSteps = event->pixelDelta().isNull();
    const int lines = QApplication::wheelScrollLines();
    // A notch of the wheel is 120 units. With 3 lines it moves 100 pixels, and a setting without a
    // positive number of lines moves by the area's height.
    const double perStep = lines > 0 ? lines * kLine : height();
    const double distance = inSteps ? -event->angleDelta().y() / 120.0 * perStep : -event->pixelDelta().y();
    // At the end of the way the event is passed on, so that an area around this one can scroll.
    if (distance == 0 || (distance < 0 ? offset_ <= 0 : offset_ >= maxOffset())) {
        event->ignore();
    } else if (inSteps && event->deviceType() == QInputDevice::DeviceType::Mouse && !reducedMotion()) {
        glide_.jumpTo(offset_);
        pendingWheel_ += distance;
        // The clock restarts only with a new movement; otherwise its first step would count the
        // idle time before it.
        if (!wheel_.running())
            sinceWheelFrame_ = {};
        wheel_.play();
    } else {
        scrollTo(offset_ + distance);
    }
}

void ScrollArea::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp)
        scrollTo(offset_ + (key == Qt::Key_PageDown ? 0.9 : -0.9) * height(), 200ms);
    else
        event->ignore();
}

void ScrollArea::layOut()
{
    // Content shorter than the area is stretched to fill it, which makes maxOffset 0.
    content_->resize(width(), std::max(height(), heightFor(content_, width())));
    // Clamps the offset again, as the content may have become shorter.
    setOffset(offset_);
}

void ScrollArea::setBarOnLeft(bool left)
{
    barOnLeft_ = left;
    setOffset(offset_);
    bar_->update();
}

ScrollArea* ScrollArea::fadeBottomEdge()
{
    if (!fade_) {
        fade_ = new QGraphicsOpacityEffect(this);
        fade_->setOpacity(1);  // Only the mask fades.
        content_->setGraphicsEffect(fade_);
        setOffset(offset_);
    }
    return this;
}

void ScrollArea::setOffset(double offset)
{
    const double before = std::exchange(offset_, std::clamp(offset, 0.0, maxOffset()));
    // The content sits on whole pixels while `offset_` keeps its fraction, so small steps add up.
    content_->move(0, -qRound(offset_));
    bar_->setVisible(maxOffset() > 0);
    if (maxOffset() > 0) {
        // The thumb is to its track as the area is to the content, but stays long enough to grab.
        // The content is higher than the area here, so the divisor isn't 0.
        const int length = std::max(32, height() * height() / content_->height());
        bar_->setGeometry(barOnLeft_ ? 0 : width() - kBarWidth, qRound((height() - length) * offset_ / maxOffset()),
                          kBarWidth, length);
    }
    if (fade_) {
        constexpr int kFade = 28;
        // A rest of less than a pixel counts as the end, so rounding doesn't leave the fade on.
        const bool moreBelow = maxOffset() - offset_ >= 1;
        fade_->setEnabled(moreBelow);
        if (moreBelow) {
            // In the content's own coordinates: the band just above the area's bottom edge.
            const double bottom = offset_ + height();
            QLinearGradient mask(0, bottom - kFade, 0, bottom);
            mask.setColorAt(0, color::kBlack);
            mask.setColorAt(1, color::kClear);
            fade_->setOpacityMask(mask);
        }
    }
    // Comes last, so that listeners find the content and thumb in place.
    if (offset_ != before)
        emit scrolled();
}

void ScrollArea::advanceWheel()
{
    // Reads the time since the last frame and restarts the clock in one go.
    const double step = wheelStep(pendingWheel_, std::exchange(sinceWheelFrame_, {}).elapsed());
    pendingWheel_ -= step;
    setOffset(offset_ + step);
    // At either end the rest is dropped, or the animation would run on and a turn back would first
    // have to use it up.
    if (pendingWheel_ == 0 || (step < 0 ? offset_ <= 0 : offset_ >= maxOffset())) {
        pendingWheel_ = 0;
        wheel_.stop();
    }
}

ScrollArea* scrolling(QWidget* content)
{
    return new ScrollArea(content);
}

}  // namespace kivo::ui
