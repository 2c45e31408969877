#pragma once

#include "app/ui/kit/theme.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace kivo::ui {

struct BarSegment {
    QRectF track;
    QRectF fill;  ///< Of no width when the segment is empty.
};

/// Divides `bar` and fills it from the left. Segments too narrow to see become one, which shows at least a sliver.
std::vector<BarSegment> barSegments(const QRectF& bar, double progress, qint64 count);

/// A glowing bar of equal units, 6 pixels high.
class SegmentBar : public QWidget {
public:
    /// What the widget keeps free on each side of the bar, for the glow.
    static constexpr int kRoom = 5;

    struct Level {
        /// None for an amount without a limit: the bar is full, in softer tones.
        std::optional<double> progress = {};
        QColor color = color::kAccent;
        qint64 segments = 1;

        bool operator==(const Level&) const = default;
    };

    SegmentBar();

    const Level& level() const { return level_; }
    void setLevel(const Level& level);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Level level_;
};

}  // namespace kivo::ui
