#pragma once

#include "app/ui/kit/animation.h"

#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

class QAbstractButton;

namespace kivo::ui {

/// A card that can be dragged to the left to uncover a dangerous action on a red panel. Like a Switch, it reports what
/// the user asks for, and stays open only when `setOpen` says so.
class SwipeToRevealRow : public QWidget {
public:
    SwipeToRevealRow(QAbstractButton* card, QWidget* action, std::function<void(bool)> onOpenChanged);

    void setOpen(bool open);
    /// A row that cannot be swiped is shut.
    void setSwipeable(bool swipeable);

protected:
    bool eventFilter(QObject*, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    struct Sample {
        Duration time;
        double x;
    };

    bool dragTo(QPointF point);
    void endDrag(QPointF point);
    void record(QPointF point);
    void showOffset();

    QAbstractButton* card_;
    QWidget* action_;
    std::function<void(bool)> onOpenChanged_;
    Tween offset_;
    bool open_ = false;
    bool swipeable_ = true;
    bool dragging_ = false;
    std::optional<QPointF> grip_;  // Where the pointer was pressed, or last seen in a drag.
    std::deque<Sample> recent_;
};

}  // namespace kivo::ui
