#pragma once

#include "app/base/clock.h"
#include "app/ui/kit/text.h"

#include <QObject>
#include <QPoint>

#include <functional>

class QMouseEvent;

namespace kivo::ui {

/// Lets a widget, which owns it, be tapped and dragged. The mouse drags after a short hold or a small move; a finger
/// or a stylus after a long press, which opens the widget's context menu instead when it is released in place.
/// Every drag that starts also ends or is cancelled, unless the widget is destroyed.
class LocationDragSource : public QObject {
    Q_OBJECT

public:
    /// All are optional. Positions are global.
    struct Actions {
        Action onTap = {};
        std::function<void(QPoint)> onDragStart = {};
        std::function<void(QPoint)> onDragUpdate = {};
        Action onDragEnd = {};
        /// `onDragEnd` stands in for it.
        Action onDragCancel = {};
    };

    LocationDragSource(QWidget* widget, Actions actions);

private:
    enum class Phase { idle, pressed, longPressed, dragging };

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool press(const QMouseEvent& event);
    void moveTo(QPoint position);
    void release(QPoint position);
    void hold();
    void beginDrag();
    void cancel();
    void enter(Phase phase);

    QWidget* widget_;
    Actions actions_;
    Phase phase_ = Phase::idle;
    bool byTouch_ = false;
    QPoint start_;
    QPoint last_;
    Timer holdTimer_;
};

/// Gives a widget, which owns it, a context menu: by right click, the menu key, or a long press of a finger or a
/// stylus. A LocationDragSource on the same widget takes over the long press.
class ContextMenuArea : public QObject {
public:
    /// The action gets a global position.
    ContextMenuArea(QWidget* widget, std::function<void(QPoint)> openMenu);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::function<void(QPoint)> openMenu_;
    QPoint pressedAt_;
    Timer longPress_;
};

}  // namespace kivo::ui
