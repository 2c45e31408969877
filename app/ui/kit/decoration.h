#pragma once

#include "app/ui/kit/text.h"

#include <QWidget>

namespace kivo::ui {

/// Runs `action`, while `receiver` lives, whenever `widget` or any widget around it is moved, resized, shown or
/// given another parent.
void onPlacementChanged(QWidget* widget, QObject* receiver, Action action);

/// Where to paint what reaches beyond `widget`: the content of the scroll area around it, or else its parent.
QWidget* canvasAround(const QWidget* widget);

/// The base of decorations that reach beyond their target. It follows the target once that has a parent, shows
/// only while it does, and goes with it.
class Decoration : public QWidget {
public:
    static constexpr int kReach = 32;

protected:
    enum class Place { behind, inFront };

    Decoration(QWidget* target, Place place);

    QRect targetRect() const { return rect().adjusted(kReach, kReach, -kReach, -kReach); }
    const QWidget* target() const { return target_; }
    /// The widget to paint in; `canvasAround` the target unless a decoration needs more room.
    virtual QWidget* canvas() const { return canvasAround(target_); }
    /// Takes the target's place again, and the canvas's.
    void follow();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* target_;
    Place place_;
};

}  // namespace kivo::ui
