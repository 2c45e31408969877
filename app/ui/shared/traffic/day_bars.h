#pragma once

#include "app/ui/kit/theme.h"
#include "app/ui/shared/traffic/traffic_figures.h"

#include <QWidget>

namespace kivo::ui {

/// Traffic by day as bars, oldest at the left. Its owner keeps the picked day.
class DayBars : public QWidget {
public:
    struct Look {
        int height = 120;
        double sideSpace = 1.5;  ///< Half of the gap between bars; it shrinks where there are many.
        double radius = 2;
        double leastFraction = 0.02;
        double weekendOpacity = 1;
        double emptyOpacity = 1;
        bool averageLine = false;
    };
    using OnPick = std::function<void(std::optional<QDate>)>;

    /// A tap or the space bar toggles a day, a drag and the arrow keys move the pick. Without `onPick` the bars have
    /// tooltips instead.
    explicit DayBars(Look look, OnPick onPick = {});

    void setDays(DaySeries days, std::optional<QDate> picked = {}, const QColor& color = color::kAccent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qsizetype indexAt(QPointF point) const;
    QRectF slot(qsizetype index) const;
    QColor colorOf(const TrafficDay& entry) const;
    void toggle(QDate day);

    Look look_;
    OnPick onPick_;
    DaySeries days_;
    std::optional<QDate> picked_;
    QColor color_;
    std::optional<QPointF> tapStart_;  ///< None once the press has become a drag.
};

/// Dashes of 4 pixels, 3 apart, from the first point on.
void drawDashedLine(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width);

bool isWeekend(QDate day);

}  // namespace kivo::ui
