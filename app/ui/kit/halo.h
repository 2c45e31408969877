#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/kit/decoration.h"
#include "app/ui/kit/paint.h"

#include <QWidget>

namespace kivo::ui {

/// A glow or shadow that lies under `target` and follows it. It shows within the target's parent, which must be set
/// already, and which owns it.
class Halo : public QWidget {
public:
    Halo(QWidget* target, double radius, const Glow& glow, Duration fade);

    /// It starts unlit.
    void setLit(bool lit) { strength_.animateTo(lit); }

private:
    bool eventFilter(QObject* target, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void follow(const QWidget* target);

    double radius_;
    Glow glow_;
    QMargins room_;
    Tween strength_;
};

/// A glow under `target` that reaches out of its parent, up to `Decoration::kReach` pixels: it paints in the nearest
/// widget around the target that has room for it, or else in the content of the scroll area around it. It starts
/// unlit.
class GlowUnder : public Decoration {
public:
    GlowUnder(QWidget* target, double radius);

    /// None puts it out.
    void setGlow(std::optional<Glow> glow);

private:
    QWidget* canvas() const override;
    void paintEvent(QPaintEvent*) override;

    double radius_;
    std::optional<Glow> glow_;
};

}  // namespace kivo::ui
