/*
 * Paints four arcs on one ring and then a bar from the centre to the right, all in proportion to
 * the widget's width.
 */
#include "app/ui/kit/google_glyph.h"

#include "app/ui/kit/paint.h"

namespace kivo::ui {
namespace {

constexpr QColor kBlue(0x42, 0x85, 0xF4);

/// In degrees, clockwise from three o'clock.
struct Arc {
    QColor color;
    int start;
    int sweep;
};

// Neighbours overlap by 2 degrees so that no gap shows: blue ends at -2 + 49 = 47, green starts at
// 45. The opening runs from 210 + 108 = 318 to 358.
constexpr Arc kArcs[] = {{kBlue, -2, 49},
                         {QColor(0x34, 0xA8, 0x53), 45, 107},
                         {QColor(0xFB, 0xBC, 0x05), 150, 62},
                         {QColor(0xEA, 0x43, 0x35), 210, 108}};

}  // namespace

void GoogleGlyph::paintEvent(QPaintEvent*)
{
    // QPainter counts in sixteenths of a degree and counter-clockwise, hence the minus sign.
    constexpr int kQtDegree = -16;
    const double side = width();
    const double stroke = 0.2 * side;

    Painter painter(this);
    painter.setOpacity(opacityOf(this));
    for (const Arc& arc : kArcs) {
        painter.setPen(QPen(arc.color, stroke, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(centeredSquare(rect(), side - stroke), arc.start * kQtDegree, arc.sweep * kQtDegree);
    }
    painter.fillRect(QRectF(side / 2, (side - stroke) / 2, side / 2 - 0.1 * stroke, stroke), kBlue);
}

}  // namespace kivo::ui
