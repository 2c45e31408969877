/*
 * Event filters that turn mouse events into taps, drags and context menus. A press starts the hold
 * timer; movement or the timer leads on to a drag or a long press, and release or cancel returns
 * to idle. Phase changes go through enter, which also stops the timer. The menu filter answers
 * context menu events, including the one sent when a long press is released in place, and times
 * long presses itself if the widget has no drag source.
 */
#include "app/ui/main/servers/location_drag_source.h"

#include "app/ui/kit/scroll_area.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QScroller>

namespace kivo::ui {
namespace {

constexpr Duration kMouseHold = 200ms;
constexpr Duration kLongPress = 500ms;
constexpr double kMouseDragDistance = 8;
constexpr double kTapDistance = 10;
constexpr double kTouchDragDistance = 12;

double distance(QPoint from, QPoint to)
{
    return QLineF(from, to).length();
}

QPoint positionOf(const QEvent* event)
{
    return static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
}

bool isTouch(const QMouseEvent& event)
{
    return event.deviceType() == QInputDevice::DeviceType::TouchScreen ||
           event.deviceType() == QInputDevice::DeviceType::Stylus;
}

/// Runs a copy: the action may destroy whatever holds it.
template <class Function, class... Arguments>
void run(Function action, Arguments... arguments)
{
    if (action)
        action(arguments...);
}

}  // namespace

LocationDragSource::LocationDragSource(QWidget* widget, Actions actions)
    : QObject(widget), widget_(widget), actions_(std::move(actions))
{
    if (!actions_.onDragCancel)
        actions_.onDragCancel = actions_.onDragEnd;
    widget->installEventFilter(this);
}

bool LocationDragSource::eventFilter(QObject*, QEvent* event)
{
    // Read before the handlers change the phase: the release that ends a press must still be
    // withheld from the widget.
    const bool tracking = phase_ != Phase::idle;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!press(*static_cast<QMouseEvent*>(event)))
            return tracking;
        event->setAccepted(!byTouch_);  // A touch may yet become a swipe of the pages around.
        return true;
    case QEvent::MouseMove:
        if (tracking && static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)
            moveTo(positionOf(event));
        else
            cancel();  // The release went to another window.
        return tracking;
    case QEvent::MouseButtonRelease:
        if (tracking && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            release(positionOf(event));
        return tracking;
    // During a press no menu may open, or it would interrupt a drag.
    case QEvent::ContextMenu:
        return tracking;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        cancel();
        return false;
    default:
        return false;
    }
}

bool LocationDragSource::press(const QMouseEvent& event)
{
    if (event.buttons() != Qt::LeftButton || event.button() != Qt::LeftButton)
        return false;
    // If an earlier press never saw its release, it is closed here, so a drag it started still
    // gets its cancel.
    cancel();
    start_ = last_ = positionOf(&event);
    byTouch_ = isTouch(event);
    enter(Phase::pressed);
    holdTimer_.startOnce(byTouch_ ? kLongPress : kMouseHold, [this] { hold(); });
    return true;
}

void LocationDragSource::moveTo(QPoint position)
{
    last_ = position;
    const double moved = distance(start_, position);
    // A finger that moves 12 px before the long press gives up the press; after the long press the
    // same move starts a drag. A mouse needs more than 8 px, or just the hold.
    if (phase_ == Phase::dragging)
        run(actions_.onDragUpdate, position);
    else if (byTouch_ ? moved < kTouchDragDistance : moved <= kMouseDragDistance)
        return;
    else if (byTouch_ && phase_ == Phase::pressed)
        cancel();  // The finger scrolls.
    else
        beginDrag();
}

void LocationDragSource::release(QPoint position)
{
    const Phase phase = phase_;
    // The phase must be idle before the menu request is sent, since eventFilter withholds context
    // menus while a press is tracked.
    enter(Phase::idle);
    if (phase == Phase::longPressed) {
        QContextMenuEvent request(QContextMenuEvent::Other, widget_->mapFromGlobal(position), position);
        QCoreApplication::sendEvent(widget_, &request);
        return;
    }

    // A mouse held for 300 ms and released 5 px away has already begun a drag, yet it counts as a
    // tap: the drag is cancelled, then onTap runs. A finger taps only before the long press.
    const bool tapped = byTouch_ ? phase == Phase::pressed : distance(start_, position) < kTapDistance;
    // Copied first, because the drag's callback may destroy this object.
    const Action onTap = actions_.onTap;
    if (phase == Phase::dragging)
        run(tapped ? actions_.onDragCancel : actions_.onDragEnd);
    if (tapped)
        run(onTap);
}

void LocationDragSource::hold()
{
    if (!byTouch_)
        return beginDrag();
    enter(Phase::longPressed);
    // Stops the scrolling of the surrounding area, so that the finger's next moves drag the
    // location instead.
    if (ScrollArea* area = ScrollArea::around(widget_); area && QScroller::hasScroller(area))
        QScroller::scroller(area)->stop();
}

void LocationDragSource::beginDrag()
{
    enter(Phase::dragging);
    // The drag is reported from where the press was. Any distance covered since then follows at
    // once as an update.
    run(actions_.onDragStart, start_);
    if (last_ != start_)
        run(actions_.onDragUpdate, last_);
}

void LocationDragSource::cancel()
{
    // The phase is reset before the callback, so a callback that hides the widget can't cancel the
    // same drag twice.
    const Phase phase = phase_;
    if (phase != Phase::idle)
        enter(Phase::idle);
    if (phase == Phase::dragging)
        run(actions_.onDragCancel);
}

void LocationDragSource::enter(Phase phase)
{
    phase_ = phase;
    holdTimer_.stop();
    // The filter keeps the left button's events from the widget, so a button would not show itself
    // pressed without this.
    if (auto* button = qobject_cast<QAbstractButton*>(widget_))
        button->setDown(phase == Phase::pressed || phase == Phase::longPressed);
}

ContextMenuArea::ContextMenuArea(QWidget* widget, std::function<void(QPoint)> openMenu)
    : QObject(widget), openMenu_(std::move(openMenu))
{
    widget->installEventFilter(this);
}

bool ContextMenuArea::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        // Keeps the timer from opening a second menu for the same press.
        longPress_.stop();
        run(openMenu_, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonPress:
        pressedAt_ = positionOf(event);
        if (isTouch(*static_cast<QMouseEvent*>(event)) &&
            !watched->findChild<LocationDragSource*>({}, Qt::FindDirectChildrenOnly))
            longPress_.startOnce(kLongPress, [this] { run(openMenu_, pressedAt_); });
        break;
    case QEvent::MouseMove:
        if (distance(pressedAt_, positionOf(event)) >= kTouchDragDistance)
            longPress_.stop();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
        longPress_.stop();
        break;
    default:
        break;
    }
    return false;
}

}  // namespace kivo::ui
