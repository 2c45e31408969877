/*
 * Paints the kit's shapes, labels, icons and pictures through a QPainter that starts with
 * antialiasing on. Surfaces, rings and flag edges come down to fillRounded and strokeRounded,
 * which fill the paths of roundedPath. Surfaces that can be copied, glows and rounded pictures go
 * through cachedPicture, so their keys have to hold whatever the pixels depend on, while the
 * backdrop is kept in a static of its own. drawGlow and drawUnscaled put back the opacity or
 * transform they change, but drawLabel leaves its font and pen set.
 */
#include "app/ui/kit/paint.h"

#include "app/ui/kit/assets.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kivo::ui {
namespace {

/// A rounded rectangle of `size`, blurred into a margin on every side.
QPixmap blurredShape(QSize size, double radius, double sigma, int margin, const QColor& color)
{
    // The image starts uninitialised; the loop needs no fill before it because it writes each
    // pixel.
    QImage image(size.grownBy({margin, margin, margin, margin}), QImage::Format_ARGB32_Premultiplied);
    // With a larger radius the corner's centre would lie past the middle, and the mirrored
    // quarters would no longer meet smoothly.
    radius = std::min({radius, size.width() / 2.0, size.height() / 2.0});
    // Only the top left quarter is computed and then mirrored. The halves are rounded up to cover
    // the middle of an odd size: of 5 rows, 0 to 2 are computed, and row 2 is its own mirror.
    for (int y = 0; y < (image.height() + 1) / 2; ++y) {
        auto* upper = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* lower = reinterpret_cast<QRgb*>(image.scanLine(image.height() - 1 - y));
        for (int x = 0; x < (image.width() + 1) / 2; ++x) {
            // Measured from the pixel's middle to the centre of the corner's circle, positive
            // towards the outside.
            const double dx = margin + radius - (x + 0.5);
            const double dy = margin + radius - (y + 0.5);
            // The signed distance to the outline, negative inside. With margin 24 and radius 10, a
            // point at x = 24 beside the straight left edge has dx = 10 and a negative dy, which
            // gives 10 + 0 - 10 = 0.
            const double distance =
                std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0) - radius;
            // A straight edge under a Gaussian blur has this profile: erfc falls from 2 deep
            // inside to 1 on the outline and 0 far outside, so the opacity goes from 255 through
            // 128 to 0.
            const int opacity = qRound(127.5 * std::erfc(distance / (sigma * std::numbers::sqrt2)));
            const int mirrored = image.width() - 1 - x;
            // The colour's own alpha is left out here, as drawGlow applies it when it paints the
            // picture.
            upper[x] = upper[mirrored] = lower[x] = lower[mirrored] =
                qPremultiply(qRgba(color.red(), color.green(), color.blue(), opacity));
        }
    }
    return QPixmap::fromImage(image);
}

/// The wash spans few colour steps, which would show as rings, so it is dithered.
QImage backdrop(QSize pixels, const QColor& tint)
{
    // Holds 0 to 15 once each, so the noise below runs from 0 to 15/16 and never adds a whole
    // step.
    constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const float centerX = 0.25f * float(pixels.width());
    const float centerY = 0.425f * float(pixels.height());
    const float reach = 1.4f * float(std::min(pixels.width(), pixels.height()));
    const QRgb page = color::kPage.rgb();
    const QRgb wash = tint.rgb();
    const float strength = tint.alphaF();

    QImage image(pixels, QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const float dx = float(x) - centerX;
            const float dy = float(y) - centerY;
            // Full strength at the centre, falling in a straight line to nothing at `reach`.
            const float share = strength * std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy) / reach);
            const float noise = float(kBayer[y % 4][x % 4]) / 16;
            // The cast cuts off the fraction, so the noise decides which pixels round up: 20.25
            // becomes 21 where the noise is at least 0.75, in 4 pixels of 16, and 20 in the rest.
            // A whole value stays as it is.
            const auto at = [&](int from, int to) { return int(float(from) + float(to - from) * share + noise); };
            line[x] = qRgb(at(qRed(page), qRed(wash)), at(qGreen(page), qGreen(wash)), at(qBlue(page), qBlue(wash)));
        }
    }
    return image;
}

/// Everything that a picture of a surface depends on, put together faster than by formatting, as it is in every frame.
QString surfaceKey(QSize size, const Surface& surface)
{
    // One unit for the mark, two for each 32-bit value and four for each double. `put` doesn't
    // check the bounds, so a field added to the key needs a longer array.
    std::array<char16_t, 17> key{u'\uE000'};  // No text key begins so.
    size_t at = 1;
    const auto put = [&](auto value) {
        std::memcpy(&key[at], &value, sizeof value);
        at += sizeof value / sizeof(char16_t);
    };
    put(qint32(size.width()));
    put(qint32(size.height()));
    put(surface.radius);
    put(surface.borderWidth);
    put(surface.fill.rgba());
    put(surface.border.rgba());
    // The length is passed because the raw values may contain zero units, which must not end the
    // string.
    return QString(reinterpret_cast<const QChar*>(key.data()), qsizetype(key.size()));
}

}  // namespace

double opacityOf(const QWidget* widget)
{
    return widget->isEnabled() ? 1 : 0.45;
}

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    // Too large a radius is cut to half the shorter side, which makes a pill or a circle. A
    // negative one, as strokeRounded passes for a line wider than its radius, becomes a square
    // corner.
    radius = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QRectF centeredSquare(const QRectF& rect, double side)
{
    return {rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)};
}

QPixmap clearPicture(QSize size, double pixelRatio)
{
    // The size is rounded to whole pixels: 10 by 10 at a ratio of 1.25 gives 13 by 13. A new
    // QPixmap has undefined content, hence the fill below.
    QPixmap picture(size * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    return picture;
}

Painter::Painter(QPaintDevice* device) : QPainter(device)
{
    setRenderHints(Antialiasing | TextAntialiasing | SmoothPixmapTransform);
}

void Painter::fillRounded(const QRectF& rect, double radius, const QBrush& brush)
{
    // Only a solid brush can be skipped by its alpha, since the colour of a gradient or texture
    // brush says nothing about what it paints.
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() > 0)
        fillPath(roundedPath(rect, radius), brush);
}

void Painter::strokeRounded(const QRectF& rect, double radius, const QColor& color, double width)
{
    if (color.alpha() == 0)
        return;
    // Filled as a ring: Qt's thin strokes are uneven in corners.
    QPainterPath ring = roundedPath(rect, radius);
    // The second outline cuts a hole, because a QPainterPath fills by the odd-even rule unless
    // told otherwise. Its radius is smaller by the width so that both curves share a centre: 8
    // outside and 1 wide leaves 7 inside.
    ring.addPath(roundedPath(rect.adjusted(width, width, -width, -width), radius - width));
    fillPath(ring, color);
}

void Painter::drawSurface(const QRectF& rect, const Surface& surface)
{
    // A list that scrolls paints the same few shapes in every frame, and a picture of one is copied faster than the
    // shape is filled. Only where the copy lands on whole pixels as it is, so that it looks the same.
    // In pixels: a row of a list, not a card of a page, whose copy would only take memory.
    constexpr qreal kLargestCopied = 1 << 17;
    // Includes the display scale, so on a display of 2x this is a scaling and the surface is
    // painted directly. That is why the copied picture can be made at a ratio of 1.
    const QTransform& place = deviceTransform();
    // The limit is 131072 pixels: a row of 400 by 60 has 24000 and is copied, a card of 400 by 400
    // has 160000 and is not.
    const bool copies = place.type() <= QTransform::TxTranslate && place.dx() == std::round(place.dx()) &&
                        place.dy() == std::round(place.dy()) && rect.toRect() == rect && opacity() == 1 &&
                        compositionMode() == CompositionMode_SourceOver &&
                        rect.width() * rect.height() <= kLargestCopied;
    // Both ways run these same steps, here or on the picture, so a surface doesn't change its look
    // when it switches between them.
    const auto paint = [&surface](Painter& painter, const QRectF& area) {
        painter.fillRounded(area, surface.radius, surface.fill);
        painter.strokeRounded(area, surface.radius, surface.border, surface.borderWidth);
    };
    // A surface without visible colours paints nothing, so it takes no place in the cache.
    if (!copies || (surface.fill.alpha() == 0 && surface.border.alpha() == 0))
        return paint(*this, rect);

    const QSize size = rect.toRect().size();
    // Painted at the origin, so that equal surfaces share one picture wherever they stand.
    drawPixmap(rect.topLeft(), cachedPicture(surfaceKey(size, surface), [&] {
                   QPixmap picture = clearPicture(size, 1);
                   Painter painter(&picture);
                   paint(painter, QRectF(QPointF(), size));
                   return picture;
               }));
}

void Painter::drawGlow(const QRectF& rect, double radius, const Glow& glow)
{
    const QRectF shape = rect.adjusted(-glow.spread, -glow.spread, glow.spread, glow.spread).translated(glow.offset);
    const QSize size = shape.size().toSize();
    // A negative spread can use up the shape: -10 around a rectangle 20 wide leaves nothing.
    if (size.isEmpty() || glow.color.alpha() == 0)
        return;

    // At least 1, since blurredShape divides by the sigma made from it. A blur of 16 gives a sigma
    // of 8.8 and a margin of 24, where about 1 of 255 steps of opacity is left, so the picture's
    // edge doesn't show.
    const int blur = std::max(1, qRound(glow.blur));
    const int corner = qRound(radius + glow.spread);
    const int margin = blur * 3 / 2;
    // Holds the rounded values that the picture is made from. The alpha is left out and applied as
    // opacity below, so a glow that fades in or out reuses one picture.
    const QString key =
        QString::asprintf("glow %d %d %d %d %x", size.width(), size.height(), corner, blur, glow.color.rgb());
    const QPixmap picture =
        cachedPicture(key, [&] { return blurredShape(size, corner, 0.55 * blur, margin, glow.color); });

    const double before = opacity();
    setOpacity(before * glow.color.alphaF());
    drawPixmap(shape.adjusted(-margin, -margin, margin, margin), picture, picture.rect());
    setOpacity(before);
}

void Painter::drawFocusRing(const QRectF& rect, double radius, const QColor& color)
{
    strokeRounded(rect, radius, color, 2);
}

void Painter::drawLabel(const QRectF& rect, const QString& text, const TextStyle& style, Qt::Alignment alignment,
                        const QBrush& ink)
{
    const QFont font = style.font();
    const QFontMetricsF metrics(font);
    QString shown = text;
    double width = metrics.horizontalAdvance(shown);
    // Half a pixel of overhang is let through, so that a text of 100.3 in a width of 100 isn't cut
    // for a rounding difference.
    if (width > rect.width() + 0.5) {
        shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
        width = metrics.horizontalAdvance(shown);
    }

    // The part of the free width that goes to the left of the text: with 100 for a text of 40,
    // centred text starts at 30 and right-aligned text at 60.
    const double share = alignment & Qt::AlignHCenter ? 0.5 : alignment & Qt::AlignRight ? 1 : 0;
    setFont(font);
    // The pen is made from a brush, so a gradient can colour the text too.
    setPen(QPen(ink.style() == Qt::NoBrush ? style.color : ink, 1));
    drawText(QPointF(rect.left() + share * (rect.width() - width), style.baselineAround(rect.center().y())), shown);
}

void Painter::drawIcon(const QRectF& rect, Icon icon, const QBrush& brush, double degrees)
{
    const double side = std::min(rect.width(), rect.height());
    QTransform placement;
    // Applies to a point from the last call to the first: the outline's unit square is centred on
    // the origin, scaled, turned and then moved into place. Another order would turn the icon
    // about a different point.
    placement.translate(rect.center().x(), rect.center().y()).rotate(degrees).scale(side, side).translate(-0.5, -0.5);
    fillPath(placement.map(iconOutline(icon)), brush);
}

void Painter::drawUnscaled(QPointF corner, const QPixmap& picture)
{
    const QTransform before = worldTransform();
    // Has to be worked out before the transform changes. Rounding to a whole device pixel keeps
    // the copy from being resampled.
    const QRect pixels(deviceTransform().map(corner).toPoint(), picture.size());
    // Combined with the current transform, its inverse leaves none, so the coordinates below are
    // device pixels.
    setWorldTransform(deviceTransform().inverted(), true);
    drawPixmap(pixels, picture, picture.rect());
    setWorldTransform(before);
}

bool Painter::drawPicture(const QRectF& rect, const QString& path, double radius)
{
    // A widget that is being grabbed paints to another device than its own.
    const double ratio = paintEngine()->paintDevice()->devicePixelRatioF();
    const QPixmap picture = scaledPicture(path, rect.size().toSize(), ratio);
    // Returning before anything is painted lets the caller draw a fallback in the same place.
    if (picture.isNull())
        return false;

    // The cache key of the scaled picture stands for its pixels, so the path and size needn't be
    // repeated.
    const QPixmap rounded = cachedPicture(QString("rounded %1 %2").arg(picture.cacheKey()).arg(radius), [&] {
        QImage source = picture.toImage();
        // The rounding is done in pixels, with the picture as a texture that maps one to one.
        // Hence the radius is multiplied by the ratio: 5 at a ratio of 2 rounds by 10 pixels.
        source.setDevicePixelRatio(1);
        QPixmap result(source.size());
        result.fill(Qt::transparent);
        Painter(&result).fillRounded(result.rect(), radius * ratio, source);
        result.setDevicePixelRatio(ratio);
        return result;
    });
    // Moves the corner to the nearest device pixel: at a ratio of 1.25, 3 becomes 3.75, then 4,
    // and is drawn at 3.2.
    drawPixmap(QPointF((rect.topLeft() * ratio).toPoint()) / ratio, rounded);
    return true;
}

bool Painter::drawFlag(const QRectF& rect, const QString& countryCode)
{
    const QString path = flagPath(countryCode);
    const double radius = rect.height() / 5;
    if (path.isEmpty() || !drawPicture(rect, path, radius))
        return false;
    strokeRounded(rect, radius, alpha(color::kWhite, 0.12));  // Sets dark flags off from the dark page.
    return true;
}

void Painter::drawRing(const QRectF& rect, const QColor& color, double stroke, double start, double sweep)
{
    // The round caps would leave a dot even for an empty arc.
    if (sweep <= 0)
        return;
    // Half the stroke lies outside its path, so the circle is smaller by one stroke: 40 with a
    // stroke of 4 gives a circle of 36 that just fits.
    const QRectF circle = centeredSquare(rect, std::min(rect.width(), rect.height()) - stroke);
    QPainterPath arc;
    // Qt counts degrees anticlockwise from three o'clock. A start of 0 thus becomes 90, the top,
    // and 0.25 becomes 0, while the negative sweep runs clockwise.
    arc.arcMoveTo(circle, 90 - 360 * start);
    arc.arcTo(circle, 90 - 360 * start, -360 * sweep);
    strokePath(arc, QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
}

void Painter::drawSpinner(const QRectF& rect, const QColor& color, double stroke, double phase)
{
    // The arc breathes between 0.2 and 0.7 of a turn. Its middle makes two whole turns in a cycle,
    // so phase 1 looks like phase 0 and the loop has no jump.
    const double sweep = 0.45 + 0.25 * std::sin(2 * std::numbers::pi * phase);
    drawRing(rect, color, stroke, 2 * phase - sweep / 2, sweep);
}

void Painter::drawBackdrop(const QRect& rect, const QColor& tint)
{
    // One backdrop is kept for all painters. Two sizes or tints painted in turn would each be
    // computed anew.
    static struct {
        QSize pixels;
        QRgb tint = 0;
        QImage image;
    } last;

    const double ratio = paintEngine()->paintDevice()->devicePixelRatioF();
    // Rounded up so that no bare strip is left at the right or bottom: 101 at a ratio of 1.25
    // needs 127 pixels.
    const QSize pixels(qCeil(rect.width() * ratio), qCeil(rect.height() * ratio));
    if (last.pixels != pixels || last.tint != tint.rgba())
        last = {pixels, tint.rgba(), backdrop(pixels, tint)};
    // Set in every call because the ratio isn't compared above: 200 wide at 1x and 100 wide at 2x
    // share the same pixels.
    last.image.setDevicePixelRatio(ratio);
    drawImage(rect.topLeft(), last.image);
}

}  // namespace kivo::ui
