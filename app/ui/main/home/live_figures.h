#pragma once

#include "app/base/clock.h"
#include "app/engine/speed_sampler.h"
#include "app/ui/kit/text.h"

#include <QWidget>

// The figures of the status card that change by themselves. Each repaints only itself.
namespace kivo::ui {

class Refresher;

/// "01:02:03"; the hours do not wrap.
QString formatConnectedTime(Duration elapsed);
/// In megabits per second: "99,9", "100".
QString speedText(qint64 bytesPerSecond);

class ConnectedTimeLabel : public QWidget {
public:
    ConnectedTimeLabel();

    /// None hides the label.
    void setConnectedAt(std::optional<Time> connectedAt);

private:
    void tick();
    void paintEvent(QPaintEvent*) override;

    std::optional<Time> connectedAt_;
    Refresher* ticker_ = nullptr;
};

/// One direction's speed. It changes at most once a second, but drops to zero at once.
class SpeedIndicator : public QWidget {
public:
    enum class Direction { download, upload };

    SpeedIndicator(const SpeedSampler& sampler, Direction direction);

    QSize sizeHint() const override;

private:
    void take(qint64 speed);
    void paintEvent(QPaintEvent*) override;

    Direction direction_;
    qint64 shown_ = 0;
    std::optional<Time> changedAt_;
    BoundText text_ = paintedText(this);
};

}  // namespace kivo::ui
