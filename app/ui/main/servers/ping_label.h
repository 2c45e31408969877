#pragma once

#include "app/ui/kit/animation.h"

#include <QWidget>

namespace kivo::ui {

class Painter;

struct PingState {
    std::optional<int> ping;
    bool measuring = false;

    /// Empty while measuring.
    QString text() const;
    bool operator==(const PingState&) const = default;
};

/// Paints a ping into its owner: bars while it is measured, else the figure in the colour of its quality. Changes
/// cross-fade, and a very good ping shimmers.
class PingReadout {
public:
    explicit PingReadout(QWidget* owner, PingState state = {});

    void setState(PingState state);
    const PingState& state() const { return state_; }
    int width() const;
    /// At the right end of `rect`, scaled down if that is too narrow.
    void paint(Painter& painter, const QRectF& rect);

private:
    void shimmerIfFast();
    void paintState(Painter& painter, const QRectF& rect, const PingState& state, double opacity);

    QWidget* owner_;
    PingState state_;
    PingState previous_;
    Tween fade_;
    Animation bars_;
    Animation shimmer_;
};

/// A PingReadout as a widget of its own.
class PingLabel : public QWidget {
public:
    PingLabel();

    void setPing(std::optional<int> ping, bool measuring);
    QSize sizeHint() const override;

private:
    void paintEvent(QPaintEvent*) override;

    PingReadout readout_{this};
    BoundText text_ = paintedText(this);
};

}  // namespace kivo::ui
