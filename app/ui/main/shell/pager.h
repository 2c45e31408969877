#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

/// Pages side by side, of which one fills the view. Each is made when it is first needed and then keeps its state.
class Pager : public QWidget {
public:
    using MakePage = std::function<QWidget*()>;

    explicit Pager(std::vector<MakePage> pages);

    int current() const { return qRound(position_.target()); }
    void slideTo(int index);

    /// The user has swiped, on a touch screen or a touchpad, towards this page.
    std::function<void(int)> onSwiped;

protected:
    void resizeEvent(QResizeEvent*) override { placePages(); }
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placePages();
    void swipe(double distance);

    std::vector<MakePage> makers_;
    Widgets pages_;
    Tween position_{this, 380ms, curve::kEaseOutCubic};
    QPointF touchStart_;
    double wheelDistance_ = 0;
    Stopwatch sinceWheel_;
};

}  // namespace kivo::ui
