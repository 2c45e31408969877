#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace kivo {

/// The top-level window around the app's view. Geometry includes the frame and is in logical pixels. Signals come
/// from the event loop, never from inside a call.
class NativeWindow : public QObject {
    Q_OBJECT

public:
    /// Also restores a minimised window.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isMaximized() const = 0;

    virtual QPoint position() const = 0;
    virtual void setPosition(QPoint position) = 0;
    virtual QSize size() const = 0;
    virtual void setSize(QSize size) = 0;
    /// One for each display.
    virtual QList<QRect> workAreas() const = 0;

    /// Gives the title bar's room, and the top edge, to the view. The other edges still resize the window.
    virtual void hideTitleBar() = 0;
    /// These hand the pressed mouse button over to the system. The view sees it released outside itself.
    virtual void startDrag() = 0;
    virtual void startTopResize() = 0;

    /// Windows asks programs not to animate.
    virtual bool animationsDisabled() const = 0;

signals:
    /// The runner answers a close by hiding the window; it is never destroyed.
    void closeRequested();
    void focused();
    void resized();
    void moved();
    void systemSettingsChanged();
};

}  // namespace kivo
