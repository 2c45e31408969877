/*
 * Paints the product name as a picture of its first letter followed by text, with the version
 * below. While a condition holds, a band of light runs across the name again and again. The name
 * is painted in two pieces with their own colours, and `pieceBrush` gives each its share of the
 * same band.
 */
#include "app/ui/main/shell/app_header.h"

#include "app/ui/kit/kit.h"
#include "common/version.h"

namespace kivo::ui {
namespace {

constexpr TextStyle kName = type::kTitle.sized(15).bold();
constexpr TextStyle kVersion = type::kTiny.sized(10).weighted(400).muted();
constexpr QSize kMarkSize(13, 19);
constexpr int kMarkAdvance = 13;
constexpr int kBaseline = 19;
/// Where the sweep passes from the first piece of the name to the second.
constexpr double kJoint = 0.56;

}  // namespace

AppHeader::AppHeader()
{
    setFixedSize(kMarkAdvance + kName.widthOf("ivoVPN") + 2, 38);
    setAccessibleName("KivoVPN");
    // The condition is asked only between sweeps, so a sweep that has begun runs to its end.
    sweep_.onDone = [this] {
        if (goOn_())
            sweep_.play();
    };
}

void AppHeader::sweepWhile(std::function<bool()> goOn)
{
    goOn_ = std::move(goOn);
    if (!reducedMotion())
        sweep_.play();
}

QBrush AppHeader::pieceBrush(QRectF piece, double from, double to, const QColor& base, const QColor& highlight) const
{
    if (!sweeping())
        return base;
    // The band's centre runs from -0.4 to 1.4 of the name as the sweep goes from 0 to 1, and
    // `from` and `to` map it onto the piece. At 0 the first piece has its centre at -0.71 of its
    // width and a reach of 0.63, so the band starts out of sight.
    const double centre = piece.left() + piece.width() * (1.8 * sweep_.value() - 0.4 - from) / (to - from);
    const double reach = piece.width() * 0.35 / (to - from);
    QLinearGradient band(centre - reach, 0, centre + reach, 0);
    band.setStops({{0, base}, {0.5, highlight}, {1, base}});
    return band;
}

void AppHeader::paintEvent(QPaintEvent*)
{
    const QRectF first(0, 0, kMarkAdvance + kName.widthOf("ivo"), height());
    const QRectF second(first.right(), 0, width() - first.right(), height());
    const QBrush firstBrush = pieceBrush(first, 0, kJoint, color::kText, color::kAccent);

    QPixmap mark = scaledPicture(assetPath("logo_k.png"), kMarkSize, devicePixelRatioF());
    // A painter cannot work on a null pixmap. Without the picture the text is still drawn.
    if (!mark.isNull()) {
        QPainter tint(&mark);
        // Keeps the picture's shape and replaces its colour, so the band passes from the mark into
        // the letters without a seam.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(first, firstBrush);
    }

    Painter painter(this);
    painter.drawPixmap(0, kBaseline - kMarkSize.height() + 2, mark);
    painter.setFont(kName.font());
    painter.setPen(QPen(firstBrush, 0));
    painter.drawText(QPointF(kMarkAdvance, kBaseline), "ivo");
    painter.setPen(QPen(pieceBrush(second, kJoint, 1, color::kAccent, color::kWhite), 0));
    painter.drawText(QPointF(second.left(), kBaseline), "VPN");
    painter.drawLabel({1, kBaseline + 4.0, double(width()), 11}, "v" KIVO_VERSION, kVersion);
}

}  // namespace kivo::ui
