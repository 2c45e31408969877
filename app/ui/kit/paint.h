#pragma once

#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace kivo::ui {

/// The light or shadow around a rounded rectangle.
struct Glow {
    QColor color;
    double blur = 16;
    double spread = 0;
    QPointF offset = {};
};

/// A disabled widget is dimmed.
double opacityOf(const QWidget* widget);

QPainterPath roundedPath(const QRectF& rect, double radius);

/// A square of `side` with the centre of `rect`.
QRectF centeredSquare(const QRectF& rect, double side);

/// A transparent picture of `size` for a display of `pixelRatio`.
QPixmap clearPicture(QSize size, double pixelRatio);

/// What `make` paints, kept for a while under `key`, which must name everything that it depends on.
template <class Make>
QPixmap cachedPicture(const QString& key, Make make)
{
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = make();
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

/// An antialiasing QPainter that knows the kit's shapes. Every custom paintEvent starts with one.
class Painter : public QPainter {
public:
    explicit Painter(QPaintDevice* device);

    void fillRounded(const QRectF& rect, double radius, const QBrush& brush);
    /// Strokes the inside of the outline.
    void strokeRounded(const QRectF& rect, double radius, const QColor& color, double width = 1);
    void drawSurface(const QRectF& rect, const Surface& surface);
    /// Paints under and around `rect`; the widget needs about `blur` pixels of room for it.
    void drawGlow(const QRectF& rect, double radius, const Glow& glow);
    void drawFocusRing(const QRectF& rect, double radius, const QColor& color = color::kAccent);

    /// One line, centred vertically and cut with an ellipsis. An `ink` takes the place of the style's colour.
    void drawLabel(const QRectF& rect, const QString& text, const TextStyle& style,
                   Qt::Alignment alignment = Qt::AlignLeft, const QBrush& ink = {});
    /// Fills the largest centred square of `rect`.
    void drawIcon(const QRectF& rect, Icon icon, const QBrush& brush, double degrees = 0);
    /// Copies a picture made for this display pixel for pixel, which is sharp and fast at any display scale.
    void drawUnscaled(QPointF corner, const QPixmap& picture);
    /// Returns false, and paints nothing, when the file can't be read.
    bool drawPicture(const QRectF& rect, const QString& path, double radius = 0);
    /// Returns false, and paints nothing, when the country has no flag.
    bool drawFlag(const QRectF& rect, const QString& countryCode);

    /// An arc with round ends, clockwise from the top; `start` and `sweep` are in turns.
    void drawRing(const QRectF& rect, const QColor& color, double stroke, double start = 0, double sweep = 1);
    /// The frame of a spinner at `phase` (0..1) of its cycle.
    void drawSpinner(const QRectF& rect, const QColor& color, double stroke, double phase);
    /// The page colour with its wash of `tint`.
    void drawBackdrop(const QRect& rect, const QColor& tint);
};

}  // namespace kivo::ui
