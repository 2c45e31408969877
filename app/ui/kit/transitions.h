#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/kit/layout.h"

#include <QPixmap>

#include <functional>

// Ways to come and go. All of them are immediate when motion is reduced or the widget is off screen.
namespace kivo::ui {

/// A picture of `widget` and its children on a transparent ground.
QPixmap snapshot(QWidget* widget);

void fadeIn(QWidget* widget, Duration duration = 160ms);
/// Leaves a picture of `widget` fading in its place; call it just before hiding the widget.
void fadeOut(QWidget* widget, Duration duration = 160ms);
/// Call it just before changing what `widget` shows: the old look fades into the new.
void crossFade(QWidget* widget, Duration duration = 220ms);

/// Slides its content open and shut. While shut, it is empty and its content is hidden.
class Reveal : public QWidget {
public:
    explicit Reveal(QWidget* content, bool open = false);

    void setOpen(bool open);
    bool isOpen() const { return openness_.target() > 0; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    QWidget* content_;
    Tween openness_;
};

/// Shows one of its pages at a time, and is as high as that page. The others keep their state.
class Stack : public Box {
public:
    explicit Stack(const Widgets& pages);

    int current() const { return current_; }
    void setCurrent(int index);

private:
    Widgets pages_;
    int current_ = 0;
};

/// Runs `adapt` with each new size of `widget`, for layouts that follow the width.
void onResize(QWidget* widget, std::function<void(QSize)> adapt);

}  // namespace kivo::ui
