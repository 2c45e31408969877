/*
 * Drives every motion from one single-shot timer in a shared Animator. A started motion is
 * registered there, and each frame passes it the time since its previous one through advance. A
 * motion that reaches its end goes through complete, which unregisters it before the last frame
 * and onDone. Suspended motions stay registered without a timestamp, so the time they stand still
 * is not counted.
 */
#include "app/ui/kit/animation.h"

#include "app/ui/kit/display.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <vector>

namespace kivo::ui {
namespace {

constexpr Duration kFrame = 16ms;

// The part becomes a floating-point duration first, so the division keeps its fraction: 16 ms of
// 200 ms is 0.08.
double shareOf(Duration part, Duration whole)
{
    return std::chrono::duration<double>(part) / whole;
}

}  // namespace

/// Advances the running motions frame by frame, and sleeps while all of them are suspended.
class Animator : public QObject {
public:
    static Animator& instance()
    {
        static Animator animator;
        return animator;
    }

    void add(Motion* motion)
    {
        motions_.insert(motion);
        motion->owner_->installEventFilter(this);
        // A motion started again measures from now, not from a frame of its earlier run.
        motion->lastFrame_.reset();
        resume(motion);
    }

    void remove(Motion* motion)
    {
        motions_.erase(motion);
        if (motions_.empty())
            timer_.stop();
    }

private:
    Animator()
    {
        QObject::connect(&display(), &Display::windowShown, this, &Animator::resumeAll);
        QObject::connect(&display(), &Display::reducedMotionChanged, this, [this] {
            for (Motion* motion : motions_)
                motion->owner_->update();
            resumeAll();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            for (Motion* motion : motions_) {
                if (motion->owner_ == watched)
                    resume(motion);
            }
        }
        // The event is only observed; false lets the owner handle it as usual.
        return false;
    }

    void resumeAll()
    {
        for (Motion* motion : motions_)
            resume(motion);
    }

    // Keeps an existing timestamp, so calling this for a motion already under way loses no time.
    // The timer is started only when idle, and one timer serves all motions.
    void resume(Motion* motion)
    {
        if (motion->suspended())
            return;
        if (!motion->lastFrame_)
            motion->lastFrame_ = Clock::current().steady();
        if (!timer_.active())
            timer_.startOnce(kFrame, [this] { runFrame(); });
    }

    void runFrame()
    {
        const Duration time = Clock::current().steady();
        // A motion's callbacks may start, stop and destroy any other.
        for (Motion* motion : std::vector(motions_.begin(), motions_.end())) {
            // The copy may hold pointers to motions destroyed since it was made. The lookup
            // compares addresses only, and ~Motion has taken such a motion out of the set.
            if (!motions_.contains(motion))
                continue;
            const Duration last = motion->lastFrame_.value_or(time);
            // Stored before advance, which may end in a callback that destroys the motion.
            motion->lastFrame_ = time;
            if (motion->suspended())
                motion->lastFrame_.reset();
            else
                motion->advance(time - last);
        }
        // The timer fires once, so the next frame is requested here, and only if some motion is
        // not suspended.
        resumeAll();
    }

    std::set<Motion*> motions_;
    Timer timer_;
};

// Unregisters a running motion, so that the Animator is not left with a dangling pointer.
Motion::~Motion()
{
    setRunning(false);
}

void Motion::setRunning(bool running)
{
    if (running)
        Animator::instance().add(this);
    else if (running_)
        Animator::instance().remove(this);
    running_ = running;
}

void Motion::showFrame()
{
    if (onFrame)
        onFrame();
    else
        owner_->update();
}

// The motion is stopped before the callbacks, so onDone may start it again. onDone is copied
// because it may destroy the motion, and the callable must last until it returns.
void Motion::complete()
{
    setRunning(false);
    showFrame();
    if (const Action done = onDone)
        done();
}

void Animation::play(int cycles)
{
    value_ = 0;
    cyclesLeft_ = cycles;
    setRunning(true);
}

// No cyclesLeft_ means endless. A limited run that is under way becomes endless from its current
// value; otherwise the value starts at 0.
void Animation::repeat()
{
    if (running() && !cyclesLeft_)
        return;
    cyclesLeft_.reset();
    if (!running())
        value_ = 0;
    setRunning(true);
}

void Animation::finishCycle()
{
    if (running() && suspended()) {
        value_ = 1;
        complete();
    }
    cyclesLeft_ = 1;
}

void Animation::advance(Duration elapsed)
{
    double wholeCycles = 0;
    // From 0.9, a frame of 0.35 cycles gives 1.25: one whole cycle and a value of 0.25. With one
    // cycle left the count falls to 0 and the value is set to 1; an endless run goes on from 0.25.
    value_ = std::modf(value_ + shareOf(elapsed, cycle_), &wholeCycles);
    if (cyclesLeft_)
        *cyclesLeft_ -= int(wholeCycles);
    if (cyclesLeft_ && *cyclesLeft_ <= 0) {
        value_ = 1;
        complete();
    } else {
        showFrame();
    }
}

// Reduced motion halts only endless runs. A limited one still plays, as long as its owner is on
// screen.
bool Animation::suspended() const
{
    return !isOnScreen(owner()) || (!cyclesLeft_ && reducedMotion());
}

Tween::Tween(QWidget* owner, Duration duration, Curve curve, double value)
    : Motion(owner), duration_(duration), curve_(curve), value_(value), target_(value)
{}

void Tween::animateTo(double target)
{
    animateTo(target, duration_, curve_);
}

void Tween::animateTo(double target, Duration duration, Curve curve)
{
    if (target == target_)
        return;
    duration_ = duration;
    curve_ = curve;
    // Starts from the value reached so far, so a new target in mid-motion causes no jump.
    from_ = value_;
    target_ = target;
    progress_ = 0;
    setRunning(true);
    // A step of no time applies the new state at once: it finishes a motion that has to jump, and
    // otherwise shows the first frame.
    advance({});
}

void Tween::jumpTo(double target)
{
    // The target moves too, or a later animateTo back to the old target would be ignored as no
    // change.
    value_ = target_ = target;
    setRunning(false);
    showFrame();
}

void Tween::advance(Duration elapsed)
{
    // A duration of zero counts as a jump, which also keeps shareOf from dividing by it.
    const bool jumps = duration_ <= Duration{} || reducedMotion() || !isOnScreen(owner());
    progress_ = jumps ? 1 : progress_ + shareOf(elapsed, duration_);
    value_ = std::lerp(from_, target_, curve_(progress_));
    if (progress_ >= 1)
        complete();
    else
        showFrame();
}

ColorTween::ColorTween(QWidget* owner, Duration duration, const QColor& color, Curve curve)
    : from_(color), target_(color), progress_(owner, duration, curve, 1)
{}

void ColorTween::animateTo(const QColor& target)
{
    if (target == target_)
        return;
    // Must come before target_ changes, because value() mixes in the old target.
    from_ = value();
    target_ = target;
    // Back at 0, the inner tween sees 1 as a new target; left at 1, it would ignore the call.
    progress_.jumpTo(0);
    progress_.animateTo(1);
}

}  // namespace kivo::ui
