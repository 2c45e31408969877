#pragma once

#include "app/base/clock.h"
#include "app/ui/kit/text.h"
#include "app/ui/kit/theme.h"

#include <optional>

class QWidget;

// Motion. One timer on the app's clock drives all of it, and only while something on screen moves. These objects are
// members of their owner, which is repainted on every frame unless `onFrame` is set.
namespace kivo::ui {

class Motion {
public:
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    bool running() const { return running_; }

    Action onFrame;
    /// Runs when the motion ends by itself. It may destroy the owner.
    Action onDone;

protected:
    explicit Motion(QWidget* owner) : owner_(owner) {}
    virtual ~Motion();

    void setRunning(bool running);
    void showFrame();
    void complete();
    QWidget* owner() const { return owner_; }

private:
    friend class Animator;

    virtual void advance(Duration elapsed) = 0;
    /// Whether the motion stands still for now, without ending.
    virtual bool suspended() const { return false; }

    QWidget* owner_;
    bool running_ = false;
    std::optional<Duration> lastFrame_;  // On the steady clock; none while suspended.
};

/// A value that runs from 0 to 1 in every cycle. It waits while its owner is off screen.
class Animation : public Motion {
public:
    Animation(QWidget* owner, Duration cycle) : Motion(owner), cycle_(cycle) {}

    /// Plays from the start and ends at 1. The caller decides whether reduced motion skips it.
    void play(int cycles = 1);
    /// Runs without end, standing still while motion is reduced. A running cycle is not restarted.
    void repeat();
    /// Ends once the running cycle is complete.
    void finishCycle();
    /// Ends where it is, without `onDone`.
    void stop() { setRunning(false); }

    double value() const { return value_; }

private:
    void advance(Duration elapsed) override;
    bool suspended() const override;

    Duration cycle_;
    double value_ = 0;
    std::optional<int> cyclesLeft_;
};

/// A value that eases towards its target. It jumps when motion is reduced or its owner is off screen.
class Tween : public Motion {
public:
    Tween(QWidget* owner, Duration duration, Curve curve = curve::kEaseOut, double value = 0);

    void animateTo(double target);
    void animateTo(double target, Duration duration, Curve curve);
    /// Ends any motion, without `onDone`.
    void jumpTo(double target);

    double value() const { return value_; }
    double target() const { return target_; }

private:
    void advance(Duration elapsed) override;

    Duration duration_;
    Curve curve_;
    double from_ = 0;
    double value_;
    double target_;
    double progress_ = 0;
};

/// A colour that eases towards its target, as a Tween does.
class ColorTween {
public:
    ColorTween(QWidget* owner, Duration duration, const QColor& color, Curve curve = curve::kEaseOut);

    void animateTo(const QColor& target);
    QColor value() const { return mix(from_, target_, progress_.value()); }

private:
    QColor from_;
    QColor target_;
    Tween progress_;
};

}  // namespace kivo::ui
