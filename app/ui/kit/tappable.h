#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/kit/text.h"
#include "app/ui/kit/theme.h"

#include <QAbstractButton>

#include <functional>

namespace kivo::ui {

class Painter;

/// Anything that can be clicked: it lights up under the pointer, takes Tab, Space and Enter, and shows a focus ring.
/// Use it around any content, or derive from it and paint the content. Without an action it is inert.
class Tappable : public QAbstractButton {
public:
    explicit Tappable(QWidget* content = nullptr, Action action = {});

    void setAction(Action action);
    /// What a right click, a long press or the menu key does; it gets a global position.
    void setMenuAction(std::function<void(QPoint)> action) { menuAction_ = std::move(action); }
    Tappable* on(const Surface& surface);

    /// How strongly the ink colour lies over the control under the pointer, and while it is pressed.
    struct Wash {
        double hover = 0.1;
        double press = 0.18;
    };
    Tappable* washed(Wash wash);

protected:
    /// A paused control ignores presses but keeps its look and the focus.
    void setPaused(bool paused);
    /// Paints between the surface and the focus ring.
    virtual void paintContent(Painter&) {}
    /// The colour of the hover wash and the focus ring.
    virtual QColor inkColor() const { return color::kAccent; }
    virtual Surface currentSurface() const { return surface_; }
    /// How opaque the control is painted: less while it is disabled.
    virtual double opacity() const;
    /// 0 to 1 as the pointer comes over the control.
    double hover() const { return hover_.value(); }

    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void hideEvent(QHideEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool responds() const { return action_ && !paused_; }

    Action action_;
    bool paused_ = false;
    std::function<void(QPoint)> menuAction_;
    Surface surface_;
    Wash wash_;
    Tween hover_;
};

Tappable* tappable(QWidget* content, Action action);

}  // namespace kivo::ui
