#pragma once

#include "app/ui/kit/animation.h"

#include <QWidget>

class QGraphicsOpacityEffect;

namespace kivo::ui {

/// The part of a pending wheel distance to scroll in a frame that took `elapsed`.
double wheelStep(double pending, Duration elapsed);

/// Scrolls its content vertically, under a thin bar that floats over an edge. The content gets the area's
/// width and at least its height. Mouse-wheel steps are smoothed, and the keyboard focus is kept in view.
class ScrollArea : public QWidget {
    Q_OBJECT

public:
    explicit ScrollArea(QWidget* content);

    QWidget* content() const { return content_; }
    double offset() const { return offset_; }
    double maxOffset() const;
    /// The offset is kept within its range.
    void scrollTo(double offset, Duration duration = 0ms);
    /// Scrolls as little as shows a widget of the content.
    void reveal(const QWidget* widget, Duration duration = 0ms);
    /// Floats the bar over the left edge instead of the right one.
    void setBarOnLeft(bool left);
    bool barOnLeft() const { return barOnLeft_; }
    /// Fades out the content at the bottom edge while more of it lies below, as over a bar pinned under the area.
    ScrollArea* fadeBottomEdge();

    /// The nearest area around `widget`, or null.
    static ScrollArea* around(const QWidget* widget);

    QSize sizeHint() const override { return content_->sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void scrolled();

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layOut();
    void setOffset(double offset);
    void advanceWheel();

    QWidget* content_;
    QWidget* bar_;
    double offset_ = 0;
    bool barOnLeft_ = false;
    QGraphicsOpacityEffect* fade_ = nullptr;
    Tween glide_;
    Animation wheel_;
    double pendingWheel_ = 0;
    Stopwatch sinceWheelFrame_;
};

ScrollArea* scrolling(QWidget* content);

}  // namespace kivo::ui
