#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/kit/decoration.h"
#include "app/ui/kit/layout.h"

#include <QPixmap>

// Small views that show a state in motion. What they draw is also offered as functions of the cycle's phase (0..1),
// for lists that paint their own items.
namespace kivo::ui {

class Label;
class Painter;

inline constexpr Duration kPingBarsCycle = 1100ms;
inline constexpr Duration kShimmerCycle = 2400ms;
inline constexpr QSize kPingBarsSize(22, 16);

double shakeOffset(double phase);
double pingBarOpacity(int bar, double phase);
int visibleDots(double phase);
/// The bars stand still and lit while motion is reduced.
void drawPingBars(Painter& painter, const QRectF& rect, const QColor& color, double phase);
/// Paints what `picture` shows green, with a bright band that sweeps across it.
void applyShimmer(QPixmap& picture, double phase);

/// An error message in a red box that shakes when it appears or changes, even with reduced motion.
class ErrorShakeBox : public Box {
public:
    explicit ErrorShakeBox(const QString& message = {});

    /// An empty message hides the box.
    void setMessage(const QString& message);
    void shake() { shake_.play(); }

protected:
    void moveEvent(QMoveEvent*) override;

private:
    Label* label_;
    Animation shake_;
    int restingX_ = 0;
    bool swinging_ = false;
};

/// Pulses twice around `target` and goes.
class PulseRing : public Decoration {
public:
    explicit PulseRing(QWidget* target, double radius = radius::kTile);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double radius_;
    Animation pulse_;
};

/// A sync icon that turns while busy, and always finishes its turn.
class SpinningSyncIcon : public QWidget {
public:
    explicit SpinningSyncIcon(int size = 20);

    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool busy_ = false;
    Animation turn_;
};

/// A centred text with three dots that appear one by one and never move it.
class DottedStatusText : public QWidget {
public:
    DottedStatusText(Text text, const TextStyle& style);

    void setText(Text text) { text_.set(std::move(text)); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BoundText text_ = paintedText(this);
    TextStyle style_;
    Animation cycle_;
    int dots_ = 0;
};

}  // namespace kivo::ui
